/*
 * Tests the image-map helpers as free functions. ParseMapHtml takes selected HTML apart into a map
 * name, area lines and img sources. ParseAreaLine and BuildAreaLine split and rebuild a single
 * area. SplitCoords, JoinCoords, CircleRadius and ShapeNumbers handle coordinates, and
 * BuildMapHtml writes the map and img tags. ImageLinkPath and ResolveImageSource convert between a
 * file path and a src, relative to the document's folder or, when there is no document, to the
 * program's folder.
 */
#include "html/ImageMap.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

TEST(ImageMapParse, MapWithNameAreasAndImage) {
    // Only the area lines inside <map> count as areas; the img inside the map and the area after
    // </map> are left out. "IMG" is upper case and so is not matched, while the lower-case img
    // with width before src still yields "bild.png".
    const TParsedMapHtml p = ParseMapHtml(QStringLiteral(
        "<img src=\"first.png\" alt=\"x\">\r\n<map name=\"m\">\r\n"
        " <area shape=\"rect\" coords=\"1,2,3,4\" href=\"a.html\" alt=\"A\">\r\n"
        "<img src=\"inside.png\"> <area shape=\"circle\" coords=\"5,5,2\" href=\"b.html\" alt=\"B\" />\r\n"
        "</map>\r\n<area shape=\"poly\" coords=\"0,0\" href=\"\" alt=\"\">"
        "<IMG src=\"upper.png\"><img width=\"3\" src=\"bild.png\" height=\"4\">"));
    EXPECT_TRUE(p.HasMapTag);
    EXPECT_EQ(p.Name, QStringLiteral("m"));
    // Only the areas inside the map, verbatim up to their first ">".
    EXPECT_EQ(p.Areas, QStringList({"<area shape=\"rect\" coords=\"1,2,3,4\" href=\"a.html\" alt=\"A\">",
                                    "<area shape=\"circle\" coords=\"5,5,2\" href=\"b.html\" alt=\"B\" />"}));
    // img elements only outside the map, names compared case-sensitively.
    EXPECT_EQ(p.ImageSources, QStringList({"first.png", "bild.png"}));
}

TEST(ImageMapParse, WithoutMapElementEveryAreaCountsAndNoImage) {
    // Without a map every lower-case area counts, and "<AREA x>" is skipped. An area is cut at its
    // first ">" even inside a quoted value, which gives "<area href=\"a>". Images are not
    // collected at all without a map.
    const TParsedMapHtml p = ParseMapHtml(QStringLiteral(
        "<img src=\"x.png\"><area shape=\"rect\" coords=\"1,2,3,4\">text<AREA x><area href=\"a>b\">"));
    EXPECT_FALSE(p.HasMapTag);
    EXPECT_TRUE(p.Name.isEmpty());
    EXPECT_EQ(p.Areas, QStringList({"<area shape=\"rect\" coords=\"1,2,3,4\">", "<area href=\"a>"}));
    EXPECT_TRUE(p.ImageSources.isEmpty());
    // A name without its closing quote runs to the end.
    EXPECT_EQ(ParseMapHtml(QStringLiteral("<map name=\"offen")).Name, QStringLiteral("offen"));
}

// Attribute names and shape names are matched regardless of case, while values keep their case.
// Attributes other than the four fields go to Rest with their leading blank, and a self-closing
// tag leaves " /" there.
TEST(ImageMapArea, FieldsOfALine) {
    const struct {
        const char* line;
        int shape;
        const char* coords;
        const char* href;
        const char* alt;
        const char* rest;
    } rows[] = {
        {"<area shape=\"rect\" coords=\"1,2,3,4\" href=\"a.html\" alt=\"A\">", msRect, "1,2,3,4", "a.html",
         "A", ""},
        {"<area shape=\"circle\" coords=\"5, 5, 2\" href=\"b\" alt=\"\" target=\"_top\" />", msCircle,
         "5, 5, 2", "b", "", " target=\"_top\" /"},
        {"<AREA SHAPE=\"POLY\" COORDS=\"0,0,9,9,0,9\" HREF=\"C\" ALT=\"c\">", msPoly, "0,0,9,9,0,9", "C", "c",
         ""},
        // Another order: nothing comes out twice, nothing is lost.
        {"<area alt=\"z\" title=\"t\" href=\"h\" shape=\"rect\" coords=\"1,1,2,2\">", msRect, "1,1,2,2", "h",
         "z", " title=\"t\""},
        {"<area nohref coords=\"3,3,1\">", -1, "3,3,1", "", "", " nohref"},
    };
    for (const auto& r : rows) {
        const TAreaFields f = ParseAreaLine(QString::fromUtf8(r.line));
        EXPECT_EQ(f.Shape, r.shape) << r.line;
        EXPECT_EQ(f.Coords, QString::fromUtf8(r.coords)) << r.line;
        EXPECT_EQ(f.Href, QString::fromUtf8(r.href)) << r.line;
        EXPECT_EQ(f.Alt, QString::fromUtf8(r.alt)) << r.line;
        EXPECT_EQ(f.Rest, QString::fromUtf8(r.rest)) << r.line;
    }
    // Because Rest keeps " /", rebuilding a self-closing line gives exactly the same text back.
    const QString line = QStringLiteral("<area shape=\"rect\" coords=\"1,2,3,4\" href=\"a\" alt=\"b\" />");
    const TAreaFields f = ParseAreaLine(line);
    EXPECT_EQ(BuildAreaLine(MapShapeName(f.Shape), f.Coords, f.Href, f.Alt, f.Rest), line);
}

TEST(ImageMapArea, CoordinateTextsAndShapes) {
    // Commas and blanks both separate, and blanks at the ends are dropped.
    EXPECT_EQ(SplitCoords(QStringLiteral(" 1, 2 3,4 ")), QStringList({"1", "2", "3", "4"}));
    // Two commas in a row give an empty field instead of being merged, so the count stays right
    // for ShapeNumbers.
    EXPECT_EQ(SplitCoords(QStringLiteral("1,,2")), QStringList({"1", "", "2"}));
    EXPECT_TRUE(SplitCoords(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(JoinCoords({"1", "2", "3"}), QStringLiteral("1,2,3"));
    // The radius is the distance rounded to the nearest integer: sqrt(2*2 + 3*3) = 3.61 becomes 4,
    // and sqrt(1 + 2*2) = 2.24 becomes 2.
    EXPECT_EQ(CircleRadius(QPointF(10, 10), QPointF(12, 13)), 4); // 3.61
    EXPECT_EQ(CircleRadius(QPointF(10, 10), QPointF(11, 12)), 2); // 2.24
    QList<double> n;
    // Numbers with decimals are accepted and put into n in order. A rectangle needs four numbers,
    // so three fail, and a circle fails on any text that is not a number.
    EXPECT_TRUE(ShapeNumbers(msRect, {"1", "2.5", "3", "4"}, n));
    EXPECT_EQ(n, QList<double>({1, 2.5, 3, 4}));
    EXPECT_FALSE(ShapeNumbers(msRect, {"1", "2", "3"}, n));
    EXPECT_FALSE(ShapeNumbers(msCircle, {"1", "x", "3"}, n));
    // Two numbers are too few for a polygon, while five pass even though the count is odd.
    EXPECT_FALSE(ShapeNumbers(msPoly, {"1", "2"}, n));
    EXPECT_TRUE(ShapeNumbers(msPoly, {"1", "2", "3", "4", "5"}, n));
}

TEST(ImageMapOutput, TagsAsChosen) {
    TMapOutput out;
    // The empty line and the placeholder from NewAreaEntry are both left out of the output; only
    // the real area is written.
    out.Lines = {"<area shape=\"rect\" coords=\"1,2,3,4\" href=\"a\" alt=\"A\">", "", NewAreaEntry()};
    out.Name = QStringLiteral("karte");
    out.ImagePath = QStringLiteral("bilder/plan.png");
    out.Width = 640;
    out.Height = 480;
    // Each area is indented by one blank and every line ends in CRLF. The img's alt and usemap
    // come from the map name.
    EXPECT_EQ(
        BuildMapHtml(out),
        QStringLiteral(
            "<map name=\"karte\">\r\n"
            " <area shape=\"rect\" coords=\"1,2,3,4\" href=\"a\" alt=\"A\">\r\n"
            "</map>\r\n"
            "<img src=\"bilder/plan.png\" width=\"640\" height=\"480\" alt=\"karte\" usemap=\"#karte\">"));
    // Without the map and img tags only the area lines remain, and the last one still ends in
    // CRLF.
    out.MapTag = false;
    out.ImgTag = false;
    EXPECT_EQ(BuildMapHtml(out),
              QStringLiteral(" <area shape=\"rect\" coords=\"1,2,3,4\" href=\"a\" alt=\"A\">\r\n"));
}

TEST(ImageMapOutput, PicturePathsRelativeToTheDocument) {
    const QString program = QStringLiteral("/opt/vellumix/vellumix");
    const QString doc = QStringLiteral("/web/site/index.html");
    // The path is made relative to the document's folder, with "../" when the picture lies outside
    // that folder.
    EXPECT_EQ(ImageLinkPath(QStringLiteral("/web/site/img/a.png"), doc, program),
              QStringLiteral("img/a.png"));
    EXPECT_EQ(ImageLinkPath(QStringLiteral("/web/other/a.png"), doc, program),
              QStringLiteral("../other/a.png"));
    // With no document name the program's folder is the base instead.
    EXPECT_EQ(ImageLinkPath(QStringLiteral("/opt/vellumix/p/a.png"), QString(), program),
              QStringLiteral("p/a.png"));
    // Reading a src goes the same way back.
    EXPECT_EQ(ResolveImageSource(QStringLiteral("../other/a.png"), doc, program),
              QStringLiteral("/web/other/a.png"));
    EXPECT_EQ(ResolveImageSource(QStringLiteral("p/a.png"), QString(), program),
              QStringLiteral("/opt/vellumix/p/a.png"));
    // An absolute src is returned unchanged whatever the base.
    EXPECT_EQ(ResolveImageSource(QStringLiteral("/abs/a.png"), doc, program), QStringLiteral("/abs/a.png"));
}
