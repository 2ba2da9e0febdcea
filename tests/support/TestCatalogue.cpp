/*
 * Checks a table of expected FindDispatch answers against a catalogue; an unknown class or a
 * missing method ends the run at that row, while a wrong field is reported and the rows after it
 * are still checked.
 */
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <string>

void ExpectDispatches(const TTypeCatalogue& catalogue, std::initializer_list<TDispatchCase> cases) {
    const auto text = [](const QString& s) { return s.toStdString(); };
    for (const TDispatchCase& k : cases) {
        const std::string where = std::string(k.Class) + "." + k.Event;
        TClass cls = catalogue.FindClass(QString::fromLatin1(k.Class));
        ASSERT_TRUE(cls) << where;
        const TDispatchMethod* m = catalogue.FindDispatch(cls, QString::fromLatin1(k.Event));
        if (!k.Heading) {
            // The message is evaluated only when the comparison fails, and m is not null then, so
            // its heading can be read here.
            EXPECT_EQ(m, nullptr) << where << " answers " << text(m->Heading());
            continue;
        }
        ASSERT_TRUE(m) << where;
        EXPECT_EQ(text(m->Heading()), k.Heading) << where;
        EXPECT_EQ(text(m->Owner->ClassName), k.Owner) << where;
        EXPECT_EQ(m->Binding, k.Binding) << where;
        EXPECT_EQ(text(m->InheritedArgs), k.InheritedArgs) << where;
    }
}
