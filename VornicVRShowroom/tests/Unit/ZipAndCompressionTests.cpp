/*
 * Runs the zip writer, the zip reader and the zlib string helpers on real files and checks both
 * what they return and what they leave on disk. Archives come from the writer itself, from minizip
 * called directly when an entry name must be stored exactly as given, and from FCraftedZip when
 * sizes, checksums or data must be wrong. Writing has a fixed order: CreateZip, then the adding
 * calls, then CloseZip, and an archive's entries are read only after that. Where a refusal must
 * write nothing, the test looks at the file system too, because a false result alone would not
 * show files left behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <stdexcept>
#include <zip.h>

#include "ShowroomTestSupport.h"
#include "VornicFile.h"
#include "VornicZDecoder.h"
#include "VornicZip.h"
#include "ZipDirectory/CraftedZip.h"

using namespace ShowroomTest;
using Vornic::CVornicZDecoder;
using Vornic::CVornicZip;

namespace
{

// Keeps the order in which GetFileList gives the names, so callers can check the position of an
// entry as well as its presence. A missing archive gives an empty list, not an error.
QStringList Entries(const QString& archive)
{
	QStringList names;
	for (const Vornic::CVornicString& name : CVornicZip::GetFileList(V(archive)))
		names.append(Q(name));
	return names;
}

// An archive with hand-made entry names, as an outside producer might write them.
void WriteRawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
	// minizip takes a plain char path, so encodeName turns the QString into the bytes the
	// platform's file calls use. APPEND_STATUS_CREATE starts a new archive in place of whatever
	// was at the path.
	zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
	// A failing ASSERT returns from this helper only. The calling test goes on and will usually
	// report further failures caused by the missing archive.
	ASSERT_NE(zip, nullptr);
	for (const auto& entry : entries)
	{
		// Date and attributes stay zero, so the same entries give the same archive bytes whenever
		// the test runs.
		zip_fileinfo info {};
		// The name is stored as passed: backslashes, "..", a drive letter or a trailing slash all
		// reach the archive unchanged, which the extraction tests depend on.
		ASSERT_EQ(zipOpenNewFileInZip(zip, entry.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
		zipWriteInFileInZip(zip, entry.second.constData(), static_cast<unsigned>(entry.second.size()));
		zipCloseFileInZip(zip);
	}
	// Closing writes the central directory. Without it the file has entry data but no list of
	// entries for a reader to find.
	zipClose(zip, nullptr);
}

} // namespace

TEST(ShowroomZip, EntryNamesFollowKeepPathAndParent)
{
	App();
	const QString base = NewFolder("zipnames");
	WriteFile(base + "/pkg/a.bin", "a");
	WriteFile(base + "/pkg/s/b.bin", "b");

	CVornicZDecoder relative;
	ASSERT_TRUE(relative.CreateZip(V(base + "/rel.zip")));
	EXPECT_TRUE(relative.AddFolderToZip(V(base + "/pkg"), true, Vornic::eCompressionType_Default, true, true));
	EXPECT_TRUE(relative.CloseZip());
	EXPECT_EQ(Entries(base + "/rel.zip"), (QStringList {"a.bin", "s/b.bin"}));

	// With the three flags false the folder part is dropped: pkg/s/b.bin is stored as "b.bin",
	// where the first pack stored "s/b.bin". The file in the subfolder is still packed, so here
	// the flags change names and not the choice of files.
	CVornicZDecoder bare;
	ASSERT_TRUE(bare.CreateZip(V(base + "/bare.zip")));
	EXPECT_TRUE(bare.AddFolderToZip(V(base + "/pkg"), false, Vornic::eCompressionType_Fast, false, false));
	EXPECT_TRUE(bare.CloseZip());
	EXPECT_EQ(Entries(base + "/bare.zip"), (QStringList {"a.bin", "b.bin"}));

	// A decoder that never had CreateZip called closes with success, as there is nothing to
	// finish, but it refuses to take a file.
	CVornicZDecoder closed;
	EXPECT_TRUE(closed.CloseZip());
	EXPECT_FALSE(closed.AddToZip(V(base + "/pkg/a.bin"), false, Vornic::eCompressionType_None, false));
}

// A pack that fails part-way (a file of the folder goes while it is packed) or is dropped before it
// is closed leaves the archive made before byte for byte, and no part file beside it; a pack that
// succeeds takes its place.
TEST(ShowroomZip, OnlyAPackThatSucceedsReplacesTheEarlierArchive)
{
	App();
	const QString base = NewFolder("zipkeep");
	const QString archive = base + "/p.zip";
	const QString folder = base + "/pkg";
	WriteRawArchive(archive, {{"earlier.txt", "e"}});
	// Raw bytes are kept rather than entry names, so even an archive rebuilt with the same entries
	// would count as changed.
	const QByteArray before = ReadFile(archive);
	// Has to run before each pack, because removeB deletes b.bin. Without the refill the second
	// case would start with no b.bin, and nothing would go missing while it packs.
	const auto fill = [&]() {
		WriteFile(folder + "/a.bin", QByteArray(40000, 'a'));
		WriteFile(folder + "/b.bin", "b");
	};
	// Called as a.bin is added, before b.bin is.
	const auto removeB = [&](int) { QFile::remove(folder + "/b.bin"); };
	struct FCase
	{
		const char* what;
		// Whether the pack reported success.
		std::function<bool()> pack;
	};
	const FCase cases[] = {
		{"a file goes while packing",
			[&] {
				CVornicZDecoder zip;
				zip.SetProgressCallback(removeB);
				// EXPECT and not ASSERT, because these lambdas return bool and an ASSERT contains
				// a bare return, which compiles only in a void function.
				EXPECT_TRUE(zip.CreateZip(V(archive)));
				EXPECT_FALSE(zip.AddFolderToZip(V(folder), true, Vornic::eCompressionType_Default, true, true));
				// The decoder has to remember the failed add: CloseZip comes after it, and its
				// result is what the case returns, so a close that reported success would fail the
				// test.
				return zip.CloseZip();
			}},
		{"a file goes while the one-call form packs",
			[&] {
				CVornicZDecoder zip;
				zip.SetProgressCallback(removeB);
				Vornic::CVornicString path = V(archive);
				Vornic::CVornicString from = V(folder);
				// Here a single result covers creating, adding and closing, so the file lost in
				// the middle has to show in it.
				return zip.CreateZip(path, from, true, Vornic::eCompressionType_Default);
			}},
		{"the pack is dropped before it is closed",
			[&] {
				CVornicZDecoder zip;
				EXPECT_TRUE(zip.CreateZip(V(archive)));
				EXPECT_TRUE(zip.AddFolderToZip(V(folder), true, Vornic::eCompressionType_Default, true, true));
				// Nothing has gone wrong in this case; the decoder just goes out of scope without
				// CloseZip, and its destruction must drop the unfinished pack. The fixed false
				// only says that no success was reported.
				return false;
			}},
	};
	for (const FCase& c : cases)
	{
		fill();
		// The decoder is local to the lambda, so it is already destroyed when the checks after
		// this call look at the folder. Anything it cleans up at destruction must be gone by then.
		EXPECT_FALSE(c.pack()) << c.what;
		EXPECT_TRUE(ReadFile(archive) == before) << c.what;
		// Only files are listed, so the pkg folder does not appear and p.zip must stand alone.
		EXPECT_EQ(QDir(base).entryList(QDir::Files).join(','), "p.zip") << c.what;
	}

	// No progress callback is set this time, so b.bin survives and the new archive holds both
	// files in place of earlier.txt.
	fill();
	CVornicZDecoder zip;
	ASSERT_TRUE(zip.CreateZip(V(archive)));
	EXPECT_TRUE(zip.AddFolderToZip(V(folder), true, Vornic::eCompressionType_Default, true, true));
	EXPECT_TRUE(zip.CloseZip());
	EXPECT_EQ(Entries(archive), (QStringList {"a.bin", "b.bin"}));
	EXPECT_EQ(QDir(base).entryList(QDir::Files).join(','), "p.zip");
}

// The overload that takes an extension moves only the first match to the front: b.json leads,
// while c.json, which matches as well, keeps its place after a.bin.
TEST(ShowroomZip, JsonRecordGoesFirstAndUnzipAgrees)
{
	App();
	const QString base = NewFolder("zipjson");
	WriteFile(base + "/pkg/a.bin", "a");
	WriteFile(base + "/pkg/b.json", "{}");
	WriteFile(base + "/pkg/c.json", "{}");
	CVornicZDecoder zip;
	ASSERT_TRUE(zip.CreateZip(V(base + "/p.zip")));
	zip.SetParentDirectory(V(base + "/pkg"));
	EXPECT_TRUE(zip.AddFolderToZip(V(base + "/pkg"), V("json"), true));
	EXPECT_TRUE(zip.CloseZip());
	EXPECT_EQ(Entries(base + "/p.zip"), (QStringList {"b.json", "a.bin", "c.json"}));

	// A second opinion from the unzip tool, where there is one. If it is missing, too slow or
	// fails, the block is skipped and the list checked above decides alone. -Z1 prints one entry
	// name per line, so the output must begin with the first entry.
	QProcess unzip;
	unzip.start("unzip", {"-Z1", base + "/p.zip"});
	if (unzip.waitForFinished(10000) && unzip.exitCode() == 0)
	{
		EXPECT_TRUE(unzip.readAllStandardOutput().startsWith("b.json\n"));
	}
}

TEST(ShowroomZip, ExtractReportsEachPercentOnce)
{
	App();
	const QString base = NewFolder("zipextract");
	// Besides plain files there is a folder entry of its own ("dir/"), a backslash used as
	// separator and a leading "./". The last two must come out as out/back/slash.txt and
	// out/here.txt.
	WriteRawArchive(base + "/raw.zip", {{"top.txt", QByteArray(40000, 't')}, {"dir/", ""}, {"dir/inner.txt", QByteArray(30000, 'i')},
										   {"back\\slash.txt", "b"}, {"./here.txt", "h"}});
	std::vector<int> percents;
	EXPECT_TRUE(CVornicZip::Extract(V(base + "/raw.zip"), V(base + "/out"), [&](int p) { percents.push_back(p); }));
	EXPECT_EQ(ReadFile(base + "/out/top.txt").size(), 40000);
	EXPECT_EQ(ReadFile(base + "/out/dir/inner.txt").size(), 30000);
	EXPECT_EQ(ReadFile(base + "/out/back/slash.txt"), "b");
	EXPECT_EQ(ReadFile(base + "/out/here.txt"), "h");
	// Must be an ASSERT, since back() on an empty vector is undefined.
	ASSERT_FALSE(percents.empty());
	EXPECT_EQ(percents.back(), 100);
	// Strictly rising, so 40 followed by 40 fails just as 40 followed by 39 does. Starting at 1
	// keeps i - 1 from wrapping below zero.
	for (size_t i = 1; i < percents.size(); ++i)
		EXPECT_LT(percents[i - 1], percents[i]);
	EXPECT_FALSE(CVornicZip::Extract(V(base + "/none.zip"), V(base + "/out2"), {}));
}

// An archive with one name that would land outside the target (or nowhere a file can be named) is
// refused whole: the extraction fails and writes nothing, inside the target or beside it.
TEST(ShowroomZip, AnEntryWhoseNameLeavesTheFolderFailsTheExtractionAndNothingIsWritten)
{
	App();
	const QString base = NewFolder("zipescape");
	// Drive letters, rooted paths and climbing paths, each with both kinds of slash, then three
	// special ones. "in/../side.txt" would still resolve inside the target but is refused for its
	// "..", ".." alone names no file, and the last holds a control character.
	const QByteArray names[] = {"C:/drive.txt", "c:\\drive.txt", "/rooted.txt", "\\rooted.txt", "../escape.txt", "a/../../escape.txt",
		"a\\..\\..\\escape.txt", "in/../side.txt", "..", "bell\x07.txt"};
	int n = 0;
	for (const QByteArray& name : names)
	{
		// Each name gets a folder of its own, so a file left by one name cannot be taken for the
		// work of another.
		const QString folder = base + "/" + QString::number(++n);
		QDir().mkpath(folder);
		// The bad name sits between two harmless ones. An extractor that checked names while
		// writing would already have put plain.txt on disk, so the names have to be checked before
		// the first write.
		WriteRawArchive(folder + "/a.zip", {{"plain.txt", "p"}, {name, "e"}, {"after.txt", "a"}});
		// The target lies two levels down and does not exist yet. "../escape.txt" would land in
		// out/ itself, which is why out must not exist at all afterwards.
		EXPECT_FALSE(CVornicZDecoder().Extract(V(folder + "/a.zip"), V(folder + "/out/deeper"))) << name.constData();
		EXPECT_FALSE(QFileInfo::exists(folder + "/out")) << name.constData();
		// Hidden entries are counted too, so a hidden temporary file would also be noticed.
		EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(','), "a.zip") << name.constData();
		EXPECT_FALSE(QFileInfo::exists(base + "/escape.txt") || QFileInfo::exists(folder + "/escape.txt")) << name.constData();
	}
}

TEST(ShowroomZip, AnEntryReplacesALinkLeftInTheTargetFolderAndWritesNothingWhereTheLinkPointed)
{
	App();
	const QString folder = NewFolder("ziplink");
	QDir().mkpath(folder + "/out");
	ASSERT_TRUE(WriteFile(folder + "/outside.txt", "kept"));
	// The link stands at the very path the entry will take. Opening that path for writing would
	// follow the link and change outside.txt, so the link itself has to give way first.
	ASSERT_TRUE(QFile::link(folder + "/outside.txt", folder + "/out/inside.txt"));
	WriteRawArchive(folder + "/a.zip", {{"inside.txt", "from the archive"}});
	EXPECT_TRUE(CVornicZDecoder().Extract(V(folder + "/a.zip"), V(folder + "/out")));
	// The content check alone would also pass if the text had been written through the link; this
	// one and the check of outside.txt rule that out.
	EXPECT_FALSE(QFileInfo(folder + "/out/inside.txt").isSymLink());
	EXPECT_EQ(ReadFile(folder + "/out/inside.txt"), QByteArray("from the archive"));
	EXPECT_EQ(ReadFile(folder + "/outside.txt"), QByteArray("kept"));
}

// Each archive (or the target folder it meets) lets one entry fail; the extraction then fails too.
TEST(ShowroomZip, AnEntryThatCannotBeReadWholeOrWrittenFailsTheExtraction)
{
	App();
	const QString base = NewFolder("zipentryfails");
	// Letters that deflate to some kilobytes, so that damage lands inside the deflated bytes.
	std::string text;
	// A fixed seed gives the same letters on every run, and the unsigned arithmetic wraps without
	// undefined behaviour. First step: 1 * 1103515245 + 12345 = 1103527590, shifted right by 16 is
	// 16838, and 16838 % 26 = 16, which gives 'q'.
	for (uint32_t seed = 1; text.size() < 20000;)
		text += char('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26);
	struct FCase
	{
		const char* what;
		std::function<std::string()> archive;
		std::function<void(const QString& out)> before;
	};
	// The false keeps the content undeflated. The checksum case needs that, as it searches the
	// archive's bytes for the text "hello".
	const auto plain = [](const char* name, const std::string& content) {
		ZipDirectoryTesting::FCraftedZip zip;
		zip.Add(name, content, false);
		return zip.Bytes();
	};
	// The first two cases spoil the target and the others spoil the archive. The folder at a.txt
	// has a folder inside it, so it cannot be removed as an empty one to make room for the file.
	const FCase cases[] = {
		{"a folder stands where the file goes", [&] { return plain("a.txt", "a"); }, [](const QString& out) { QDir().mkpath(out + "/a.txt/in"); }},
		{"a file stands where its folder goes", [&] { return plain("f/x.txt", "x"); }, [](const QString& out) { WriteFile(out + "/f", "file"); }},
		{"its stored bytes were changed after the checksum",
			[&] {
				std::string bytes = plain("c.txt", "hello");
				// The replacement has the same length, so sizes and offsets still hold and only
				// the CRC-32 no longer matches the data.
				bytes.replace(bytes.find("hello"), 5, "jello");
				return bytes;
			},
			{}},
		{"its local header disagrees with the directory",
			[&] {
				std::string bytes = plain("h.txt", "h");
				// In a zip local header the CRC-32 starts at byte 14. XOR with 0xFF changes the
				// byte whatever it was, while the directory's copy of the checksum stays as it is.
				bytes[14] = char(bytes[14] ^ 0xFF);
				return bytes;
			},
			{}},
		{"it holds less than it declares",
			[] {
				ZipDirectoryTesting::FCraftedZip zip;
				// Five bytes of content under a declared size of 1000, so the data ends long
				// before the declared size is reached.
				zip.AddDeclared("s.txt", "short", 1000);
				return zip.Bytes();
			},
			{}},
		{"its deflated bytes are damaged",
			[&] {
				ZipDirectoryTesting::FCraftedZip zip;
				zip.Add("d.txt", text);
				std::string bytes = zip.Bytes();
				// These twenty bytes lie beyond the header and name and inside the deflated
				// letters, so the zip structure stays intact. XOR with a nonzero value is sure to
				// change each of them.
				for (size_t at = 1000; at < 1020; ++at)
					bytes[at] = char(bytes[at] ^ 0x5A);
				return bytes;
			},
			{}},
	};
	int n = 0;
	for (const FCase& c : cases)
	{
		const QString folder = base + "/" + QString::number(++n);
		const std::string bytes = c.archive();
		ASSERT_TRUE(WriteFile(folder + "/a.zip", QByteArray(bytes.data(), qsizetype(bytes.size()))));
		// Calling an empty std::function throws, and the cases whose fault lies in the archive
		// leave this one empty.
		if (c.before)
			c.before(folder + "/out");
		EXPECT_FALSE(CVornicZDecoder().Extract(V(folder + "/a.zip"), V(folder + "/out"))) << c.what;
	}
}

// Entries of no bytes that each declare a mebibyte (within the allowance of one entry), as many as
// reach the archive's cap and one more: the archive is refused for its total before anything is
// written. At the cap itself the total passes (the entries then fail for holding nothing).
TEST(ShowroomZip, AnArchiveThatUnpacksToMoreThanTheCapIsRefusedBeforeAnythingIsWritten)
{
	App();
	const QString base = NewFolder("ziptotal");
	constexpr uint64_t mebibyte = 1024 * 1024;
	ZipDirectoryTesting::FCraftedZip zip;
	// Integer division gives the number of whole mebibytes in the cap, so the declared total lands
	// exactly on it when the cap is a multiple of a mebibyte.
	for (uint64_t i = 0; i < CVornicZDecoder::MaxUnpackedBytes / mebibyte; ++i)
		zip.AddDeclared("e" + std::to_string(i), std::string(), mebibyte);
	const std::string atCap = zip.Bytes();
	// The same builder goes on, so the second archive differs from the first by just one entry and
	// one declared mebibyte.
	zip.AddDeclared("last", std::string(), mebibyte);
	const std::string pastCap = zip.Bytes();

	for (const auto& [archive, refusedForTotal] : {std::pair {atCap, false}, std::pair {pastCap, true}})
	{
		const QString folder = base + "/" + (refusedForTotal ? "past" : "at");
		ASSERT_TRUE(WriteFile(folder + "/a.zip", QByteArray(archive.data(), qsizetype(archive.size()))));
		// Both archives fail to extract, so the return value cannot tell them apart; only the
		// logged reason can. Each round has its own capture, so a message from one archive is not
		// counted for the other.
		MessageCapture messages;
		EXPECT_FALSE(CVornicZDecoder().Extract(V(folder + "/a.zip"), V(folder + "/out")));
		EXPECT_EQ(messages.Lines().filter("more than the limit of " + QString::number(CVornicZDecoder::MaxUnpackedBytes) + " bytes").size(),
			refusedForTotal ? 1 : 0);
		if (refusedForTotal)
		{
			EXPECT_FALSE(QFileInfo::exists(folder + "/out"));
		}
	}

	// The cap is a setting: lowered below a small archive's total, that archive is refused too.
	const QString small = base + "/small";
	QDir().mkpath(small);
	WriteRawArchive(small + "/a.zip", {{"a.txt", QByteArray(2000, 'a')}});
	// The archive's 2000 bytes pass this cap of 1000. The expected message quotes 1000, which
	// shows that the lowered setting is used and not the built-in MaxUnpackedBytes.
	const ScopedLimit cap("MaxUnpackedBytes", 1000);
	MessageCapture messages;
	EXPECT_FALSE(CVornicZDecoder().Extract(V(small + "/a.zip"), V(small + "/out")));
	EXPECT_EQ(messages.Lines().filter("more than the limit of 1000 bytes").size(), 1) << messages.Lines().join("\n").toStdString();
	EXPECT_FALSE(QFileInfo::exists(small + "/out"));
}

TEST(ShowroomZip, SingleEntriesListsAndLimits)
{
	App();
	const QString base = NewFolder("zipsingle");
	WriteRawArchive(base + "/five.zip", {{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}, {"d.txt", "4"}, {"Scene.JSON", "{}"}});
	std::vector<Vornic::CVornicString> two;
	// The last argument limits how many names are returned: 2 of the 5 here. Other tests pass 0,
	// which sets no limit.
	CVornicZDecoder().ListFiles(V(base + "/five.zip"), two, 2);
	EXPECT_EQ(two.size(), 2u);
	// The leading slash of the wanted name is ignored, and the folder x, which does not exist yet,
	// is made for the output.
	EXPECT_TRUE(CVornicZip::ExtractFileFromZip(V(base + "/five.zip"), V("/b.txt"), V(base + "/x/b.txt")));
	EXPECT_EQ(ReadFile(base + "/x/b.txt"), "2");
	// Names are matched with their letter case: "scene.json" does not find "Scene.JSON", and the
	// failed call leaves no output file.
	EXPECT_FALSE(CVornicZip::ExtractFileFromZip(V(base + "/five.zip"), V("scene.json"), V(base + "/x/s.json")));
	EXPECT_FALSE(QFileInfo::exists(base + "/x/s.json"));
	EXPECT_TRUE(Entries(base + "/missing.zip").isEmpty());
}

// Entry names are read whole, as the viewer reads them: a name longer than a kilobyte is listed as
// it stands, and an entry asked for by name is that entry, not a longer one that begins like it.
TEST(ShowroomZip, LongEntryNamesAreListedAndFoundWhole)
{
	App();
	const QString base = NewFolder("ziplongnames");
	// Exactly 1024 characters, so cutting the longer name at a kilobyte would turn it into this
	// one.
	const std::string shorter = std::string(1024, 'n');
	const std::string longer = shorter + "-and-more.txt";
	ZipDirectoryTesting::FCraftedZip zip;
	// The longer name goes in first, so a search that compared only the first 1024 characters
	// would stop here and extract "longer".
	zip.Add(longer, "longer");
	zip.Add(shorter, "shorter");
	ASSERT_TRUE(zip.Write(QFile::encodeName(base + "/long.zip").toStdString()));
	std::vector<Vornic::CVornicString> names;
	CVornicZDecoder().ListFiles(V(base + "/long.zip"), names, 0);
	ASSERT_EQ(names.size(), 2u);
	EXPECT_EQ(Q(names[0]).toStdString(), longer);
	EXPECT_TRUE(CVornicZDecoder().ExtractSpecificFile(V(QString::fromStdString(shorter)), V(base + "/long.zip"), V(base + "/out.txt")));
	EXPECT_EQ(ReadFile(base + "/out.txt"), "shorter");
}

// Three directory entries of one deflated run, and an entry that inflates a thousand times over:
// each archive is refused before anything of it is written.
TEST(ShowroomZip, AnArchiveThatSharesItsDataOrInflatesPastTheRatioIsRefused)
{
	App();
	const QString base = NewFolder("zipshared");
	const std::string shared = ZipDirectoryTesting::SharedDataZip(512 * 1024);
	ASSERT_TRUE(WriteFile(base + "/shared.zip", QByteArray(shared.data(), qsizetype(shared.size()))));
	ZipDirectoryTesting::FCraftedZip inflating;
	inflating.Add("plain.txt", "plain");
	// A run of zeros deflates at roughly a thousand to one, near the most the format can reach.
	// plain.txt sits beside it to show further down that one bad entry does not block the other.
	inflating.Add("zeros.bin", std::string(8 * 1024 * 1024, '\0'));
	ASSERT_TRUE(inflating.Write(QFile::encodeName(base + "/inflating.zip").toStdString()));

	for (const QString name : {"shared", "inflating"})
	{
		const QString archive = base + "/" + name + ".zip";
		const QString out = base + "/out-" + name;
		EXPECT_FALSE(CVornicZDecoder().Extract(V(archive), V(out))) << name.toStdString();
		// A target folder may have been made as long as it is empty; only written content counts
		// as a failure.
		EXPECT_TRUE(QDir(out).isEmpty() || !QFileInfo::exists(out)) << name.toStdString();
	}
	std::vector<Vornic::CVornicString> names;
	CVornicZDecoder().ListFiles(V(base + "/shared.zip"), names, 0);
	EXPECT_TRUE(names.empty());
	EXPECT_FALSE(CVornicZDecoder().ExtractSpecificFile(V("b.bin"), V(base + "/shared.zip"), V(base + "/b.bin")));
	EXPECT_FALSE(CVornicZDecoder().ExtractSpecificFile(V("zeros.bin"), V(base + "/inflating.zip"), V(base + "/zeros.bin")));
	EXPECT_FALSE(QFileInfo::exists(base + "/b.bin") || QFileInfo::exists(base + "/zeros.bin"));
	// For a single entry the ratio of that entry decides, so plain.txt comes out of an archive
	// that is refused as a whole. shared.zip, in contrast, does not even give a list of names.
	EXPECT_TRUE(CVornicZDecoder().ExtractSpecificFile(V("plain.txt"), V(base + "/inflating.zip"), V(base + "/plain.txt")));
	EXPECT_EQ(ReadFile(base + "/plain.txt"), "plain");
}

TEST(ShowroomZip, ReplaceFileInZipRebuildsOrLeavesTheArchive)
{
	App();
	const QString base = NewFolder("zipreplace");
	WriteRawArchive(base + "/a.zip", {{"d/old.txt", "old"}, {"keep.txt", "k"}});
	WriteFile(base + "/new.txt", "fresh");
	const QByteArray before = ReadFile(base + "/a.zip");
	EXPECT_FALSE(CVornicZip::ReplaceFileInZip(V(base + "/a.zip"), V("d/none.txt"), V(base + "/new.txt"), true));
	EXPECT_EQ(ReadFile(base + "/a.zip"), before);

	// With true the new content goes in under the old entry name. With false, further down, the
	// entry takes the new file's name but keeps its folder, so d/old.txt becomes d/new.txt.
	EXPECT_TRUE(CVornicZip::ReplaceFileInZip(V(base + "/a.zip"), V("d/old.txt"), V(base + "/new.txt"), true));
	EXPECT_FALSE(QFileInfo::exists(base + "/a_tmp.zip"));
	EXPECT_TRUE(CVornicZip::ExtractFileFromZip(V(base + "/a.zip"), V("d/old.txt"), V(base + "/check.txt")));
	EXPECT_EQ(ReadFile(base + "/check.txt"), "fresh");

	EXPECT_TRUE(CVornicZip::ReplaceFileInZip(V(base + "/a.zip"), V("d/old.txt"), V(base + "/new.txt"), false));
	const QStringList names = Entries(base + "/a.zip");
	EXPECT_TRUE(names.contains("d/new.txt"));
	EXPECT_FALSE(names.contains("d/old.txt"));
	EXPECT_TRUE(names.contains("keep.txt"));
	// Each call's work folder goes again, whether it rebuilt the archive or not.
	EXPECT_TRUE(QDir(Q(Vornic::CVornicFile::TheTempFolderName())).entryList({"a-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST(ShowroomZip, SceneArchiveNamesItsDocument)
{
	App();
	const QString base = NewFolder("zipsim");
	WriteRawArchive(base + "/s.zip", {{"data/a.bin", "a"}, {"scene.SIM", "s"}});
	// The trailing spaces of the target are dropped, so "out  " unpacks into out. The result is
	// the full path of the unpacked document, found here although its ending is in capitals.
	EXPECT_EQ(Q(CVornicZip::ExtractSimArcive(V(base + "/s.zip"), V(base + "/out  "), {})), base + "/out/scene.SIM");
	EXPECT_TRUE(QFileInfo::exists(base + "/out/data/a.bin"));
	WriteRawArchive(base + "/n.zip", {{"a.bin", "a"}});
	// Without a document the result is empty and no target folder is left, so an empty string is
	// how a caller learns of the failure.
	EXPECT_TRUE(CVornicZip::ExtractSimArcive(V(base + "/n.zip"), V(base + "/none"), {}).IsEmpty());
	EXPECT_FALSE(QFileInfo::exists(base + "/none"));
}

TEST(ShowroomCompression, ZlibStreamsRoundTripAndFailLoudly)
{
	const std::string packed = CVornicZDecoder::compressStringToGZip("abc", 0);
	ASSERT_GE(packed.size(), 2u);
	// 0x78 opens a zlib stream, despite the GZip in the method names. 0xDA marks the strongest
	// compression, so level 0 does not mean "store only" here, for which zlib would write 0x01.
	EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
	EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA);
	EXPECT_EQ(CVornicZDecoder::decompressStringFromGZip(packed), "abc");
	// Empty text packs to a valid stream that unpacks to empty text. An empty stream is something
	// else and counts as bad input below.
	EXPECT_EQ(CVornicZDecoder::decompressStringFromGZip(CVornicZDecoder::compressStringToGZip("", 6)), "");
	const std::string big(200000, 'q');
	EXPECT_EQ(CVornicZDecoder::decompressStringFromGZip(CVornicZDecoder::compressStringToGZip(big, 1)), big);

	// Starts with the gzip signature 1f 8b, which the zlib reader must refuse. The length is given
	// because the bytes contain zeros, at which construction from a plain char pointer would stop.
	const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b\x4c\x4a\x06\x00\xc2\x41\x24\x35\x03\x00\x00\x00", 23);
	// A stream that inflates to more than any real text does (about 1000 to 1) is refused.
	const std::string bomb = CVornicZDecoder::compressStringToGZip(std::string(24 << 20, 'q'), 9);
	// Makes sure the input is extreme enough: 25165824 bytes packed into fewer than 60000 is more
	// than 419 to 1.
	ASSERT_LT(bomb.size(), 60000u);
	// The third input lacks its last three bytes, which cuts into the four-byte checksum that ends
	// a zlib stream. It must fail even though the compressed data before the checksum is complete.
	for (const std::string& bad : {gzip, std::string(), packed.substr(0, packed.size() - 3), bomb})
	{
		try
		{
			CVornicZDecoder::decompressStringFromGZip(bad);
			ADD_FAILURE() << "no error for bad input";
		}
		catch (const std::runtime_error& e)
		{
			// rfind with position 0 can match only at the very start, so this is a prefix test;
			// the text after the bracket may vary.
			EXPECT_EQ(std::string(e.what()).rfind("Exception during zlib decompression: (", 0), 0u) << e.what();
		}
	}
}
