#pragma once

#include <QString>

#include <functional>

// One-way messages from operations that run without a window of their own (a store that cannot
// be opened, a statement the store rejects). The program shows them in message boxes; tests
// record them.
struct Notice {
    enum class Icon { None, Information, Warning, Critical };
    QString text;
    QString caption; // empty: the program name
    Icon icon = Icon::Information;
    QString details = QString(); // the store's own words, for whoever looks further; empty: none
};

namespace Notices
{

using Handler = std::function<void(const Notice &)>;

// Replaces the handler and returns the previous one.
Handler setHandler(Handler handler);
void show(const Notice &notice);

inline const QString CannotOpenStore = QStringLiteral("不能打开数据库");
inline const QString StoreBusy = QStringLiteral("账本正被另一台电脑或另一个窗口使用，请稍后再试。");
inline const QString StoreRefused =
    QStringLiteral("账本出错，这次操作没有完成，账本中的数据没有改变。");
// The connection may have dropped after the server stored the change: the clerk looks first.
inline const QString ServerConnectionLost =
    QStringLiteral("与服务器的连接中断了，这次操作也许没有完成。请检查网络，"
                   "再在帐本中看一看是否已经保存，然后再试。");
inline const QString ServerTooSlow =
    QStringLiteral("服务器没有在规定的时间内完成这次操作，账本中的数据没有改变。请稍后再试。");
// Another machine holds the numbering lock past the short wait: it is saving, or it dropped off
// in the middle of a save and the server ends its session within seconds.
inline const QString ServerSaving = QStringLiteral("另一台电脑正在保存，请稍后再试。");
// Why a server was not reached, after "不能打开数据库".
inline const QString ServerLoginRefused =
    QStringLiteral("服务器拒绝了登录：用户名或密码不对。请找管理员核对这台电脑的连接设置。");
inline const QString ServerNoDatabase =
    QStringLiteral("服务器上没有这个账本数据库。请找管理员核对这台电脑的连接设置。");
inline const QString ServerMachineRefused =
    QStringLiteral("服务器不允许这台电脑登录。请找管理员在服务器上允许这台电脑。");
inline const QString ServerBusy =
    QStringLiteral("服务器正忙（登录的电脑太多，或正在启动、关闭），请稍后再试。");
inline const QString ServerUnreachable =
    QStringLiteral("连不上服务器。请检查网络，看看服务器是否开着，然后再试。");
inline const QString ServerNoRight =
    QStringLiteral("服务器上的这个登录没有使用账本的权限，这次操作没有完成。请找管理员。");

} // namespace Notices
