#include "package/KivExpert.h"

#include "package/KivStrings.h"
#include "wizard/frmKiv.h"

using KivStrings::Text;

QString TKivExpt::GetName() {
    return Text(KivStrings::sExpertName);
}

QString TKivExpt::GetAuthor() {
    return Text(KivStrings::sExpertAuthor);
}

QString TKivExpt::GetComment() {
    return Text(KivStrings::sExpertComment);
}

QString TKivExpt::GetPage() {
    return Text(KivStrings::sExpertPage);
}

QIcon TKivExpt::GetGlyph() {
    return PackageIcon();
}

TExpertStyle TKivExpt::GetStyle() {
    return esForm;
}

TExpertState TKivExpt::GetState() {
    return 0;
}

QString TKivExpt::GetIDString() {
    return Text(KivStrings::sExpertIDString);
}

QString TKivExpt::GetMenuText() {
    return Text(KivStrings::sExpertMenuText);
}

void TKivExpt::Execute() {
    RunExpert();
}
