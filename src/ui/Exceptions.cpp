/*
 * Turns any std::exception into the text the user sees and shows it in an error box. RunGuarded
 * catches only std::exception and reports it by returning false.
 */
#include "ui/Exceptions.h"

#include "ui/Prompts.h"

QString ExceptionMessage(const std::exception& E) {
    if (auto* own = dynamic_cast<const Exception*>(&E))
        return own->Message();
    return QString::fromUtf8(E.what());
}

void ShowException(const std::exception& E) {
    Prompts().MessageDlg(ExceptionMessage(E), mtError, mbOK);
}

bool RunGuarded(const std::function<void()>& Command) {
    try {
        Command();
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
    }
    return false;
}
