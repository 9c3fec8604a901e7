/*
 * Checks the conversions between Qt and Vornic core types, the CVornicFile helpers for folders,
 * copies, deletion and fonts, and the saving of whole files. Most file tests build a small tree
 * below a NewFolder folder, call a helper and then look at the disk through Qt, so a wrong result
 * and a wrong effect show up separately. V and Q turn names into core strings and back. Some tests
 * change state of the whole process, such as environment variables, the working folder, the text
 * generator instance or the general font list, and restore or clear it by hand before they end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ScopedTestConditions.h"
#include "ShowroomTestSupport.h"
#include "Vornic3DTextGeometryGenerator.h"
#include "VornicConvert.h"
#include "VornicFile.h"
#include "VornicSavedFile.h"

using namespace ShowroomTest;
using Vornic::CVornicConvert;
using Vornic::CVornicFile;

TEST(ShowroomConvert, TextKeepsCharactersOutsideTheBasicPlane)
{
	App();
	const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80z");
	const Vornic::CVornicString core = CVornicConvert::QStringToCVornicString(text);
	// The middle character lies outside the basic plane, so a QString holds it as two UTF-16
	// units: text.size() is 4 while the core string counts 3 characters.
	EXPECT_EQ(core.Length(), static_cast<unsigned>(text.size() - 1));
	EXPECT_EQ(CVornicConvert::CVornicStringToQString(core), text);
	// A null QString has no characters to convert and must give an empty core string; the line
	// below checks the same for the way back.
	EXPECT_TRUE(CVornicConvert::QStringToCVornicString(QString()).IsEmpty());
	EXPECT_TRUE(CVornicConvert::CVornicStringToQString(Vornic::CVornicString()).isEmpty());
}

TEST(ShowroomConvert, UuidsRoundTrip)
{
	// The value is random, so each run tries another one, and a swapped byte order in either
	// direction breaks the equality.
	const QUuid uuid = QUuid::createUuid();
	EXPECT_EQ(CVornicConvert::VornicToQt(CVornicConvert::QtToVornic(uuid)), uuid);
	// The null UUID has to stay null both ways, because isNull() is how Qt code recognises a
	// missing id.
	EXPECT_TRUE(CVornicConvert::VornicToQt(CVornicConvert::QtToVornic(QUuid())).isNull());
}

TEST(ShowroomConvert, ColoursTruncateAndRejectOutOfRange)
{
	const QColor q = CVornicConvert::CVornicColorToQColor(Vornic::CVornicColor(1, 0.5, 0, 1));
	// Components are scaled by 255 and cut off, not rounded: 0.5 * 255 = 127.5 becomes 127.
	EXPECT_EQ(q, QColor(255, 127, 0, 255));
	const Vornic::CVornicColor back = CVornicConvert::QColorToCVornicColor(QColor(255, 127, 0, 255));
	EXPECT_DOUBLE_EQ(back.R(), 1.0);
	// The way back divides by 255, so 0.5 returns as 127 / 255, about 0.498. A round trip through
	// QColor loses that much.
	EXPECT_DOUBLE_EQ(back.G(), 127 / 255.0);
	Vornic::CVornicColor tooBright(0, 0, 0, 1);
	tooBright.SetR(1.01);
	// A component above 1 makes the whole colour invalid instead of being clamped to 255.
	EXPECT_FALSE(CVornicConvert::CVornicColorToQColor(tooBright).isValid());
	Vornic::CVornicColor negative(0, 0, 0, 1);
	negative.SetG(-0.001);
	// The range has to be checked before the cut: -0.001 * 255 is -0.255, which truncates to a
	// harmless-looking 0.
	EXPECT_FALSE(CVornicConvert::CVornicColorToQColor(negative).isValid());
	// Just below 1 is not full brightness: 0.999 * 255 = 254.745 gives 254.
	EXPECT_EQ(CVornicConvert::CVornicColorToQColor(Vornic::CVornicColor(0.999, 0, 0, 1)).red(), 254);
}

TEST(ShowroomFile, TemporaryNamesLieInTheConfiguredFolder)
{
	App();
	const QString root = QString::fromUtf8(qgetenv("VORNIC_TEMP_DIR"));
	const QString name = Q(CVornicFile::GetTempFullFileName(V("zip")));
	EXPECT_TRUE(name.startsWith(root));
	// The pattern is anchored right after root, so VORNIC_TEMP_DIR has to end with a slash here.
	// What follows is a braced lower-case UUID of 36 characters and the extension that was asked
	// for.
	EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f-]{36}\\}\\.zip$").match(name.mid(root.size())).hasMatch()) << name.toStdString();
	const QString folder = Q(CVornicFile::CreateTempFolder());
	EXPECT_TRUE(QFileInfo(folder).isDir());
	// This name comes without a closing slash, unlike the result of CreateFolder, so callers add
	// their own before a file name.
	EXPECT_FALSE(folder.endsWith('/'));
}

TEST(ShowroomFile, PrivateTemporaryRootWithoutOverride)
{
	App();
	// Both variables are read before they are changed, because the lines at the end of the test
	// put these values back.
	const QByteArray saved = qgetenv("VORNIC_TEMP_DIR");
	const QByteArray savedTmp = qgetenv("TMPDIR");
	qunsetenv("VORNIC_TEMP_DIR");
	const QString system = NewFolder("system-tmp");
	qputenv("TMPDIR", system.toUtf8());
	// Without the override the folder lies below TMPDIR and carries the user's id in its name, so
	// users who share one system folder get different folders.
	const QString expected = system + "/VornicShowroom-" + QString::number(::getuid()) + "/";
	const QFileDevice::Permissions others =
		QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
	// Made fresh, and made private again when it is found open to others.
	const QString fresh = Q(CVornicFile::TheTempFolderName());
	EXPECT_EQ(fresh, expected);
	EXPECT_EQ(QFileInfo(fresh).permissions() & others, QFileDevice::Permissions());
	// Opens the existing folder to others on purpose. The next call has to return the same path
	// and take these bits away again.
	QFile::setPermissions(fresh, QFileInfo(fresh).permissions() | QFileDevice::ReadOther | QFileDevice::ExeOther);
	EXPECT_EQ(Q(CVornicFile::TheTempFolderName()), expected);
	EXPECT_EQ(QFileInfo(fresh).permissions() & others, QFileDevice::Permissions());
	// A link in its place is not followed: a fresh private folder is used instead.
	QDir().rmdir(fresh);
	const QString open = NewFolder("open-folder");
	// The link leads to a folder that really exists, so a check that follows links would accept
	// it. The closing slash is cut off because a link cannot be created under a name that ends
	// with one.
	ASSERT_TRUE(QFile::link(open, expected.chopped(1)));
	const QString instead = Q(CVornicFile::TheTempFolderName());
	EXPECT_NE(instead, expected);
	// The replacement keeps the usual prefix and differs after it, so it still lies directly in
	// the system folder.
	EXPECT_TRUE(instead.startsWith(system + "/VornicShowroom-"));
	EXPECT_TRUE(QFileInfo(instead).isDir());
	// Tested without the closing slash, since a path that ends with one can stand for the link's
	// target and would hide the link.
	EXPECT_FALSE(QFileInfo(instead.chopped(1)).isSymLink());
	EXPECT_EQ(QFileInfo(instead).permissions() & others, QFileDevice::Permissions());
	qputenv("TMPDIR", savedTmp);
	// An unset variable was read as an empty array. Writing that back would leave TMPDIR set but
	// empty, so it is removed instead.
	if (savedTmp.isEmpty())
		qunsetenv("TMPDIR");
	qputenv("VORNIC_TEMP_DIR", saved);
}

TEST(ShowroomFile, FoldersAndNames)
{
	const QString base = NewFolder("names");
	// Missing parents are made as well, and the result ends with one slash whether or not the
	// argument did. The second call shows that an existing folder is no failure.
	EXPECT_EQ(Q(CVornicFile::CreateFolder(V(base + "/a/b/"))), base + "/a/b/");
	EXPECT_EQ(Q(CVornicFile::CreateFolder(V(base + "/a/b"))), base + "/a/b/");
	// Backslashes become slashes and runs of them shrink to one. The folder for the file, here
	// x/y, exists afterwards, while f.txt itself is not checked.
	EXPECT_EQ(Q(CVornicFile::FixFileNameSlashes(V(base + "\\\\x///y/f.txt"), true)), base + "/x/y/f.txt");
	EXPECT_TRUE(QFileInfo(base + "/x/y").isDir());
	// Outer spaces are dropped, and each character that a file name may not hold is replaced by
	// the second argument.
	EXPECT_EQ(Q(CVornicFile::FixShortFileName(V("  a:b?c  "), V("_"))), "a_b_c");

	struct Case
	{
		const char* name;
		const char* filter;
		const char* expected;
	};
	// The extension follows the filter's last point, ends before the comma or bracket and is put
	// in lower case: "*.PNG" gives .png, "*.tga, *.bmp" gives .bmp, "*.tga,x" gives .tga. A name
	// that already has an extension keeps it, and a filter without a point adds nothing.
	for (const Case& c : {Case {"scene", "Images (*.PNG)", "scene.png"}, Case {"scene.jpg", "Images (*.png)", "scene.jpg"},
			 Case {"scene", "no point here", "scene"}, Case {"scene", "A (*.tga, *.bmp)", "scene.bmp"}, Case {"scene", "A (*.tga,x)", "scene.tga"}})
		EXPECT_EQ(Q(CVornicFile::AddExtensinoToFile(V(c.name), V(c.filter))), QString(c.expected)) << c.name << " " << c.filter;
}

TEST(ShowroomFile, FileCopyKeepsOrReplaces)
{
	const QString base = NewFolder("copy");
	ASSERT_TRUE(WriteFile(base + "/src.txt", "new"));
	ASSERT_TRUE(WriteFile(base + "/dst.txt", "old"));
	// Keeping an existing target counts as success, so true does not tell the caller that the
	// content was copied.
	EXPECT_TRUE(CVornicFile::FileCopy(V(base + "/src.txt"), V(base + "/dst.txt"), false));
	EXPECT_EQ(ReadFile(base + "/dst.txt"), "old");
	EXPECT_TRUE(CVornicFile::FileCopy(V(base + "/src.txt"), V(base + "/dst.txt"), true));
	EXPECT_EQ(ReadFile(base + "/dst.txt"), "new");
	// A file copied onto itself must survive: removing the target before the copy would destroy
	// the source. The copy to deep/er below still needs it.
	EXPECT_TRUE(CVornicFile::FileCopy(V(base + "/src.txt"), V(base + "/src.txt"), true));
	EXPECT_FALSE(CVornicFile::FileCopy(V(base + "/missing.txt"), V(base + "/x.txt"), true));
	// The target's missing folders are created on the way.
	EXPECT_TRUE(CVornicFile::FileCopy(V(base + "/src.txt"), V(base + "/deep/er/copy.txt"), true));
	EXPECT_FALSE(CVornicFile::FileRename(V(base + "/missing.txt"), V(base + "/y.txt")));
}

TEST(ShowroomFile, DirectoryCopyExcludesSuffixesAtEveryLevel)
{
	const QString base = NewFolder("tree");
	WriteFile(base + "/src/a.txt", "a");
	WriteFile(base + "/src/a.tmp", "t");
	WriteFile(base + "/src/sub/b.txt", "b");
	WriteFile(base + "/src/sub/b.tmp", "t");
	WriteFile(base + "/src/skip.cache/c.txt", "c");
	WriteFile(base + "/dst/a.txt", "stale");
	// The first list holds folder suffixes, the second file suffixes. skip.cache is left out with
	// everything in it, a.tmp and sub/b.tmp are left out at their own levels, and the stale a.txt
	// in the target is overwritten.
	EXPECT_TRUE(CVornicFile::DirectoryCopy(V(base + "/src"), V(base + "/dst"), {V(".cache")}, {V(".tmp")}));
	EXPECT_EQ(ReadFile(base + "/dst/a.txt"), "a");
	EXPECT_TRUE(QFileInfo::exists(base + "/dst/sub/b.txt"));
	EXPECT_FALSE(QFileInfo::exists(base + "/dst/a.tmp"));
	EXPECT_FALSE(QFileInfo::exists(base + "/dst/sub/b.tmp"));
	EXPECT_FALSE(QFileInfo::exists(base + "/dst/skip.cache"));
	EXPECT_FALSE(CVornicFile::DirectoryCopy(V(base + "/nothing"), V(base + "/dst"), {}, {}));

	// One file or one sub-tree that cannot be copied fails the whole copy; the rest is still copied.
	WriteFile(base + "/blocked-file/a.txt/in-the-way", "x");
	// In this target a.txt is a folder, so the file of that name cannot be written. The call
	// returns false but still goes on to sub/b.txt.
	EXPECT_FALSE(CVornicFile::DirectoryCopy(V(base + "/src"), V(base + "/blocked-file"), {}, {}));
	EXPECT_TRUE(QFileInfo::exists(base + "/blocked-file/sub/b.txt"));
	WriteFile(base + "/blocked-tree/sub", "a file in the way");
	// Here a file named sub stands where the folder should be created, so that sub-tree fails
	// while a.txt beside it is copied.
	EXPECT_FALSE(CVornicFile::DirectoryCopy(V(base + "/src"), V(base + "/blocked-tree"), {}, {}));
	EXPECT_EQ(ReadFile(base + "/blocked-tree/a.txt"), "a");
}

TEST(ShowroomFile, DeleteDirOnlyWhenEmptyAndHiddenFiles)
{
	const QString base = NewFolder("delete");
	QDir().mkpath(base + "/empty/a/b");
	// With true the tree goes only if it holds no files; folders that contain nothing but empty
	// folders count as empty.
	EXPECT_TRUE(CVornicFile::DeleteDir(V(base + "/empty"), true));
	EXPECT_FALSE(QFileInfo::exists(base + "/empty"));

	WriteFile(base + "/full/a/b/f.txt", "x");
	// One file three levels down is enough to refuse, and then nothing is removed at all.
	EXPECT_FALSE(CVornicFile::DeleteDir(V(base + "/full"), true));
	EXPECT_TRUE(QFileInfo::exists(base + "/full/a/b/f.txt"));
	EXPECT_TRUE(CVornicFile::DeleteDir(V(base + "/full"), false));
	EXPECT_FALSE(QFileInfo::exists(base + "/full"));

	WriteFile(base + "/hidden/a/.h", "x");
	// Hidden files are not listed and so not deleted, even without the empty-only condition. The
	// folder around .h cannot be removed then, and the call reports failure.
	EXPECT_FALSE(CVornicFile::DeleteDir(V(base + "/hidden"), false));
	EXPECT_TRUE(QFileInfo::exists(base + "/hidden/a/.h"));

	// An empty name names no folder: the working folder's files stay.
	WriteFile(base + "/working/kept.txt", "x");
	const QString previous = QDir::currentPath();
	ASSERT_TRUE(QDir::setCurrent(base + "/working"));
	// This must stay an EXPECT: an ASSERT would leave the test at once and skip the line that
	// restores the working folder for later tests.
	EXPECT_FALSE(CVornicFile::DeleteDir(V(""), false));
	QDir::setCurrent(previous);
	EXPECT_TRUE(QFileInfo::exists(base + "/working/kept.txt"));
}

// Only regular files are deleted: a pipe or a dangling link is not listed, so it stays with its
// folder and the tree is not removed whole; the regular files around them still go.
TEST(ShowroomFile, DeleteDirLeavesWhatIsNoRegularFile)
{
	const QString base = NewFolder("delete-special");
	WriteFile(base + "/tree/a.txt", "x");
	WriteFile(base + "/tree/pipe/b.txt", "x");
	ASSERT_EQ(::mkfifo(QFile::encodeName(base + "/tree/pipe/fifo").constData(), 0600), 0);
	QDir().mkpath(base + "/tree/dangling");
	ASSERT_TRUE(QFile::link(base + "/nowhere", base + "/tree/dangling/link"));
	EXPECT_FALSE(CVornicFile::DeleteDir(V(base + "/tree"), false));
	EXPECT_FALSE(QFileInfo::exists(base + "/tree/a.txt"));
	EXPECT_FALSE(QFileInfo::exists(base + "/tree/pipe/b.txt"));
	// The pipe stays although b.txt beside it is gone, so the pass does not stop at the first
	// entry it cannot handle.
	EXPECT_TRUE(QFileInfo(base + "/tree/pipe/fifo").exists());
	// exists() follows links and is false for a dangling one, so the link itself is asked for.
	EXPECT_TRUE(QFileInfo(base + "/tree/dangling/link").isSymLink());
}

// A linked folder is copied as the folder it names; a link that leads back into the folder being
// copied is left out, so a loop cannot copy for ever.
TEST(ShowroomFile, DirectoryCopyFollowsLinkedFoldersButNoLoop)
{
	const QString base = NewFolder("copy-links");
	WriteFile(base + "/elsewhere/inner/e.txt", "e");
	WriteFile(base + "/src/a.txt", "a");
	ASSERT_TRUE(QFile::link(base + "/elsewhere", base + "/src/linked"));
	// Created through the link, so it really lies in elsewhere and points back to src. A copy that
	// enters linked meets the loop one level down, whereas self meets it at the top.
	ASSERT_TRUE(QFile::link(base + "/src", base + "/src/linked/back"));
	ASSERT_TRUE(QFile::link(base + "/src", base + "/src/self"));
	EXPECT_TRUE(CVornicFile::DirectoryCopy(V(base + "/src"), V(base + "/dst"), {}, {}));
	EXPECT_EQ(ReadFile(base + "/dst/linked/inner/e.txt"), "e");
	EXPECT_FALSE(QFileInfo(base + "/dst/linked").isSymLink()) << "the folder's content is copied, not the link";
	EXPECT_FALSE(QFileInfo::exists(base + "/dst/self"));
	EXPECT_FALSE(QFileInfo::exists(base + "/dst/linked/back"));
	// A destination inside the source is not copied into itself.
	EXPECT_TRUE(CVornicFile::DirectoryCopy(V(base + "/src"), V(base + "/src/inner-copy"), {}, {}));
	EXPECT_EQ(ReadFile(base + "/src/inner-copy/a.txt"), "a");
	EXPECT_FALSE(QFileInfo::exists(base + "/src/inner-copy/inner-copy"));
}

TEST(ShowroomFile, RemoveDirRemovesWhatTheListingShowsAndLeavesHiddenEntries)
{
	const QString base = NewFolder("remove");
	WriteFile(base + "/tree/a.txt", "x");
	WriteFile(base + "/tree/sub/b.txt", "x");
	// The call's result is not looked at, so the checks go by what is left on disk.
	CVornicFile::RemoveDir(V(base + "/tree"), false);
	EXPECT_FALSE(QFileInfo::exists(base + "/tree"));

	WriteFile(base + "/kept/a.txt", "x");
	WriteFile(base + "/kept/.hidden", "x");
	WriteFile(base + "/kept/sub/b.txt", "x");
	WriteFile(base + "/kept/.config/c.txt", "x");
	// Hidden entries stay at this level whether file or folder, and therefore kept stays too. The
	// visible sub is removed with its content.
	CVornicFile::RemoveDir(V(base + "/kept"), false);
	EXPECT_FALSE(QFileInfo::exists(base + "/kept/a.txt"));
	EXPECT_FALSE(QFileInfo::exists(base + "/kept/sub"));
	EXPECT_EQ(ReadFile(base + "/kept/.hidden"), "x");
	EXPECT_EQ(ReadFile(base + "/kept/.config/c.txt"), "x");

	// Only when empty: a folder with files stays whole.
	WriteFile(base + "/full/a.txt", "x");
	// One visible file is enough to keep the folder; the empty one further down goes with the same
	// flag.
	CVornicFile::RemoveDir(V(base + "/full"), true);
	EXPECT_TRUE(QFileInfo::exists(base + "/full/a.txt"));
	QDir().mkpath(base + "/empty");
	CVornicFile::RemoveDir(V(base + "/empty"), true);
	EXPECT_FALSE(QFileInfo::exists(base + "/empty"));
}

TEST(ShowroomFile, ListingsAndWritableProbe)
{
	const QString base = NewFolder("list");
	WriteFile(base + "/a", "1");
	WriteFile(base + "/s/b", "2");
	std::vector<Vornic::CVornicString> all;
	CVornicFile::GetFilesInDirectory(V(base), all, false);
	ASSERT_EQ(all.size(), 2u);
	// Names are relative to the listed folder, without a leading slash, and a file from a
	// subfolder carries its path: "s/b".
	EXPECT_EQ(Q(all[0]), "a");
	EXPECT_EQ(Q(all[1]), "s/b");
	std::vector<Vornic::CVornicString> top;
	CVornicFile::GetFilesInDirectory(V(base), top, true);
	// With true the subfolder is not entered, which leaves only "a".
	EXPECT_EQ(top.size(), 1u);

	// The folder does not exist before the call and is still reported as writable. Whatever the
	// probe writes must be gone afterwards.
	EXPECT_TRUE(CVornicFile::IsDirectoryWritable(V(base + "/new")));
	EXPECT_TRUE(QDir(base + "/new").isEmpty());
}

TEST(ShowroomSavedFile, ASaveReplacesTheFileWholeOrLeavesThePreviousOne)
{
	const QString folder = NewFolder("saved");
	const QString path = folder + "/kept.json";
	ASSERT_TRUE(WriteFile(path, "previous"));
	{
		// The disk fills up part-way through the new content.
		const VornicTest::ScopedFileSizeLimit full(4096);
		// 100000 bytes do not fit under the limit of 4096, so the write breaks off part-way. The
		// limit is confined to this block because the saves below have to succeed.
		EXPECT_FALSE(VornicSavedFile::Save(path, QByteArray(100000, 'n')));
	}
	EXPECT_EQ(ReadFile(path), "previous");
	// Hidden files are listed too, so a part file left behind by the failed save would show
	// whatever its name.
	EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"kept.json"});

	EXPECT_TRUE(VornicSavedFile::Save(path, "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
	EXPECT_EQ(ReadFile(path), "new");
	// Qt reports the current user's rights in separate bits (0x0700) next to those of owner, group
	// and others. They are masked out, or the comparison would fail.
	const QFileDevice::Permissions ownerGroupOther = QFileInfo(path).permissions() & ~QFileDevice::Permissions(0x0700);
	EXPECT_EQ(ownerGroupOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

	// A finished part file takes the target's place; a missing one leaves it.
	ASSERT_TRUE(WriteFile(VornicSavedFile::PartFileOf(path), "downloaded"));
	EXPECT_TRUE(VornicSavedFile::MoveIntoPlace(VornicSavedFile::PartFileOf(path), path));
	EXPECT_EQ(ReadFile(path), "downloaded");
	// The first move used up the part file, so this call has no source. It must fail before it
	// touches the target.
	EXPECT_FALSE(VornicSavedFile::MoveIntoPlace(VornicSavedFile::PartFileOf(path), path));
	EXPECT_EQ(ReadFile(path), "downloaded");
}

TEST(ShowroomFonts, FamiliesAndFacesFromFileNames)
{
	App();
	// Each name is split into a family and a face, and names of one family fill the faces of one
	// font. The order matters for no case here except that Foo comes in four parts.
	for (const char* name : {"Foo", "Foo Bold", "Foo Italic", "Foo Bold Italic", "Bar-Regular", "Baz-BoldOblique", "Qux (Sample)",
			 "Pair & Pair Bold", "Zed Italic Bold", "Quux Regular"})
		CVornicFile::addFontToFontsList(V(name), true);
	const Vornic::CVornicFont foo = CVornicFile::GetFontByName(V("Foo"), true);
	EXPECT_EQ(Q(foo.FontFileNormal()), "Foo");
	EXPECT_EQ(Q(foo.FontFileBold()), "Foo Bold");
	EXPECT_EQ(Q(foo.FontFileItalic()), "Foo Italic");
	EXPECT_EQ(Q(foo.FontFileBoldItalic()), "Foo Bold Italic");
	// "Regular" marks the normal face and does not belong to the family, after a hyphen as well as
	// after a space. The stored file name stays whole.
	EXPECT_EQ(Q(CVornicFile::GetFontByName(V("Bar"), true).FontFileNormal()), "Bar-Regular");
	EXPECT_EQ(Q(CVornicFile::GetFontByName(V("Quux"), true).FontFileNormal()), "Quux Regular");
	// Oblique is treated as italic, so BoldOblique fills the bold italic face of Baz.
	EXPECT_EQ(Q(CVornicFile::GetFontByName(V("Baz"), true).FontFileBoldItalic()), "Baz-BoldOblique");
	// A bracketed addition is dropped from the family name but kept in the file name.
	EXPECT_EQ(Q(CVornicFile::GetFontByName(V("Qux"), true).FontFileNormal()), "Qux (Sample)");
	// A name with an ampersand is not split: the whole text is the family. Its only file then
	// serves as the bold and as the normal face.
	const Vornic::CVornicFont pair = CVornicFile::GetFontByName(V("Pair & Pair Bold"), true);
	EXPECT_EQ(Q(pair.FontFileBold()), "Pair & Pair Bold");
	EXPECT_EQ(Q(pair.FontFileNormal()), "Pair & Pair Bold");
	const Vornic::CVornicFont zed = CVornicFile::GetFontByName(V("Zed"), true);
	// Only "Bold Italic" in this order means the combined face. In "Italic Bold" the words count
	// one by one, so the file fills both single faces.
	EXPECT_EQ(Q(zed.FontFileBold()), "Zed Italic Bold");
	EXPECT_EQ(Q(zed.FontFileItalic()), "Zed Italic Bold");
	// An unknown family gives a font with an empty name, which is what callers have to test for.
	EXPECT_TRUE(Q(CVornicFile::GetFontByName(V("Missing"), true).FontName()).isEmpty());
	// Even a font without any name leads to some file, so the caller gets a fallback and no empty
	// path.
	EXPECT_FALSE(CVornicFile::FontFullFileName(Vornic::CVornicFont(), false, false).IsEmpty());
}

// The fallback's first TrueType file of a font folder is found in its subfolders too (Debian keeps
// no font file directly in /usr/share/fonts/truetype), in name order without regard to case.
TEST(ShowroomFonts, TheFirstTrueTypeFileOfAFolderIsFoundInItsSubfolders)
{
	App();
	const QString base = NewFolder("fonts");
	WriteFile(base + "/truetype/liberation/LiberationMono-Regular.ttf", "font");
	WriteFile(base + "/truetype/Dejavu/DejaVuSerif.TTF", "font");
	WriteFile(base + "/truetype/dejavu-extra/readme.txt", "text");
	WriteFile(base + "/truetype/Alpha.otf", "font");
	// Alpha.otf sorts first but is no .ttf file. Next comes Dejavu, before dejavu-extra and
	// liberation, and its .TTF is accepted in upper case.
	EXPECT_EQ(Q(CVornicFile::FirstTrueTypeFontIn(V(base + "/truetype"))), base + "/truetype/Dejavu/DejaVuSerif.TTF");
	WriteFile(base + "/truetype/Zulu.ttf", "font");
	// Files and subfolders share one order: Zulu.ttf lies directly in the folder but sorts after
	// Dejavu.
	EXPECT_EQ(Q(CVornicFile::FirstTrueTypeFontIn(V(base + "/truetype"))), base + "/truetype/Dejavu/DejaVuSerif.TTF");
	WriteFile(base + "/truetype/beta.ttf", "font");
	// beta sorts before Dejavu only when case is ignored; by character code the upper-case D would
	// come first.
	EXPECT_EQ(Q(CVornicFile::FirstTrueTypeFontIn(V(base + "/truetype"))), base + "/truetype/beta.ttf");
	// A folder without fonts and a folder that does not exist both give an empty name, not an
	// error.
	EXPECT_TRUE(CVornicFile::FirstTrueTypeFontIn(V(base + "/truetype/dejavu-extra")).IsEmpty());
	EXPECT_TRUE(CVornicFile::FirstTrueTypeFontIn(V(base + "/none")).IsEmpty());
}

namespace
{

// Outlines nothing, but accepts the font files of one made-up extension.
class TestFontGenerator : public Vornic::CVornic3DTextGeometryGenerator
{
public:
	// A suffix that installed fonts do not have keeps them out of the list, so the test below can
	// expect exactly one entry.
	bool IsSupportedFont(Vornic::CVornicString fontFile) override { return Q(fontFile).endsWith(".vornicfont"); }
};

} // namespace

TEST(ShowroomFonts, TheGeneralListTakesWhatTheTextGeneratorAccepts)
{
	App();
	// FillSystemFonts takes no folder, so the file has to lie where it looks, in .fonts of the
	// home folder.
	const QString folder = QDir::homePath() + "/.fonts";
	WriteFile(folder + "/Zed Test Bold.vornicfont", "font");
	WriteFile(folder + "/Zed Test.txt", "not a font");
	Vornic::CVornic3DTextGeometryGenerator* previous = Vornic::CVornic3DTextGeometryGenerator::getInstance();
	TestFontGenerator generator;
	// Has to happen before FillSystemFonts, which asks the current instance about each file it
	// finds.
	Vornic::CVornic3DTextGeometryGenerator::SetInstance(&generator);
	CVornicFile::FontFiles().clear();
	CVornicFile::FillSystemFonts(false);
	// The generator lives on this test's stack, so the instance must be put back before the test
	// ends. It is done ahead of the ASSERT below, which can leave early.
	Vornic::CVornic3DTextGeometryGenerator::SetInstance(previous);
	EXPECT_EQ(Q(CVornicFile::GetFontByName(V("Zed Test"), false).FontFileBold()), "Zed Test Bold");
	ASSERT_EQ(CVornicFile::FontFiles().size(), 1u);
	EXPECT_EQ(Q(CVornicFile::FontFiles().begin()->second), folder + "/Zed Test Bold.vornicfont");
	// The general list is shared by the whole process; without this the made-up font would still
	// be there for later tests.
	CVornicFile::FontFiles().clear();
	CVornicFile::FontNames().clear();
}
