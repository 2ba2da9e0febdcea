#pragma once

#include "platform/ToolsApi.h"

// The expert the package registers: listed on the Object Repository's "New" page, it runs
// the wizard. It holds nothing; every answer comes from the package's string table.
class TKivExpt : public TIExpert {
public:
    QString GetName() override;
    QString GetAuthor() override;
    QString GetComment() override;
    QString GetPage() override;
    QIcon GetGlyph() override;
    TExpertStyle GetStyle() override;
    TExpertState GetState() override;
    QString GetIDString() override;
    QString GetMenuText() override;
    void Execute() override;
};
