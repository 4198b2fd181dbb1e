// How the read-CD window draws what the stand-in font makes too wide: the read button's two
// captions, and folder names longer than the tree is wide.
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTreeWidget>

#include "read_cd_fixture.h"

namespace korvanex::testing {
namespace {

class ReadCdLooksTest : public ReadCdTest {};

TEST_F(ReadCdLooksTest, ButtonCaptionsStayWithinTheirButtons) {
    setDiscs({{'D', "disc", "MyDisc"}});
    m_dir.write("disc/README.TXT", "r");
    TArchiveCD& w = window();
    open();
    auto fits = [](const BitBtn* button) {
        QString caption = button->text();
        caption.remove(QLatin1Char('&'));
        return QFontMetrics(button->captionFont()).horizontalAdvance(caption) <=
               button->captionRoom();
    };
    EXPECT_EQ(w.BitBtn1->text(), "&CD Struktur einlesen");
    EXPECT_TRUE(fits(w.BitBtn1));
    EXPECT_TRUE(fits(w.BitBtn2));
    EXPECT_EQ(w.BitBtn2->captionFont().stretch(), w.BitBtn2->font().stretch())
        << "a caption that fits keeps the font";
    click(w.BitBtn1);
    ASSERT_TRUE(w.saveMode());
    EXPECT_EQ(w.BitBtn1->text(), "&Dateiliste speichern");
    EXPECT_TRUE(fits(w.BitBtn1));
}

// Resting the pointer on a folder whose name the tree cuts shows the whole name in the status
// line; on a name shown whole the line shows the window's hint again.
TEST_F(ReadCdLooksTest, ACutFolderNameShowsWholeInTheStatusLine) {
    const std::string longName = "EIN_SEHR_LANGER_ORDNERNAME_FUER_DIE_BAUMANSICHT";
    setDiscs({{'D', "disc", "MyDisc"}});
    m_dir.write("disc/" + longName + "/A.TXT", "a");
    m_dir.write("disc/KURZ/B.TXT", "b");
    TArchiveCD& w = window();
    open();
    click(w.BitBtn1);
    ASSERT_TRUE(w.saveMode());

    auto rest = [&](const QString& name) {
        const QList<QTreeWidgetItem*> found =
            w.TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return QStringLiteral("<no node>");
        QWidget* viewport = w.TreeView1->viewport();
        const QPoint at = w.TreeView1->visualItemRect(found[0]).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return w.statusText();
    };
    const QString shown = QString::fromStdString(longName);
    ASSERT_GT(QFontMetrics(w.TreeView1->font()).horizontalAdvance(shown), w.TreeView1->width());
    EXPECT_EQ(rest(shown), shown);
    EXPECT_NE(rest(QStringLiteral("KURZ")), shown);
}

}  // namespace
}  // namespace korvanex::testing
