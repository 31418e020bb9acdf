#include "AccessibleSweep.h"

#include <QAccessibleInterface>
#include <QLoggingCategory>
#include <QRect>
#include <climits>
#include <functional>

namespace zorvel {
namespace {

Q_LOGGING_CATEGORY(accessibility, "zorvel.accessibility", QtInfoMsg)

// Where QAccessibleCache starts its ids and where it wraps back to them.
constexpr QAccessible::Id kFirstId = QAccessible::Id(INT_MAX) + 1;
constexpr QAccessible::Id kLastId = UINT_MAX - 1;

// An interface of nothing, registered a moment to read the next id.
class Probe final : public QAccessibleInterface {
public:
    bool isValid() const override { return false; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override { return {}; }
};

// The id the next registered interface gets: Qt gives the first free one
// from the last one given on.
QAccessible::Id NextId() {
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new Probe);
    QAccessible::deleteAccessibleInterface(id);
    return id;
}

// Calls `visit` for each id from `first` up to the next one to be given.
void ForEachIdSince(QAccessible::Id first, const std::function<void(QAccessible::Id)>& visit) {
    const QAccessible::Id next = NextId();
    for (QAccessible::Id id = first; id != next; id = id == kLastId ? kFirstId : id + 1) {
        visit(id);
    }
}

}  // namespace

AccessibleSweep::AccessibleSweep() : first_(NextId()) {}

int AccessibleSweep::CountInvalid() const {
    int invalid = 0;
    ForEachIdSince(first_, [&invalid](QAccessible::Id id) {
        const QAccessibleInterface* iface = QAccessible::accessibleInterface(id);
        invalid += iface != nullptr && !iface->isValid() ? 1 : 0;
    });
    return invalid;
}

int AccessibleSweep::Sweep() noexcept {
    int deleted = 0;
    ForEachIdSince(first_, [&deleted](QAccessible::Id id) {
        const QAccessibleInterface* iface = QAccessible::accessibleInterface(id);
        if (iface != nullptr && !iface->isValid()) {
            QAccessible::deleteAccessibleInterface(id);
            ++deleted;
        }
    });
    if (deleted > 0) {
        qCDebug(accessibility) << "deleted" << deleted
                               << "invalid accessible interfaces left in Qt's cache";
    }
    return deleted;
}

}  // namespace zorvel
