#include "FormAccessible.h"

#include <QAccessibleWidget>
#include <mutex>

#include "TForm.h"

namespace zorvel {
namespace {

QAccessibleInterface* DescribeForm(const QString& className, QObject* object) {
    if (className != QLatin1String(TForm::staticMetaObject.className())) {
        return nullptr;
    }
    auto* form = qobject_cast<TForm*>(object);
    return form != nullptr && form->isWindow() ? new QAccessibleWidget(form, QAccessible::Window)
                                               : nullptr;
}

}  // namespace

void InstallFormAccessible() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(DescribeForm); });
}

}  // namespace zorvel
