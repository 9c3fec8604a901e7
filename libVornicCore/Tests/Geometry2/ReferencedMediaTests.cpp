/*
 * Tests the registry that tracks media files by name and renames them for packing into an archive.
 * File objects register themselves with the manager that is current when they get a name, and
 * leave it when destroyed, so a test mostly creates local file objects and reads the registry
 * back. Packing is a bracket: prepare swaps full paths for unique relative names, and undo puts
 * the paths back. The other tests cover refused names, removal, versioned reading of add-ons, and
 * turning relative names into absolute ones.
 */
#include "../Foundation/MemoryArchive.h"
#include "VornicArchivableFactory.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicReferencedMediaManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// Every test works on a manager of its own.
class Geometry2Media : public ::testing::Test
{
protected:
	// The manager has to be installed before a test body builds a media file, because the file
	// constructors are given no manager and register with the current instance.
	void SetUp() override
	{
		m_previous = CVornicReferencedMediaManager::getInstance();
		CVornicReferencedMediaManager::SetInstance(m_manager.get());
		m_doc = CVornicDocument::Create(true);
	}
	void TearDown() override
	{
		// The previous instance goes back first, since m_manager is freed with the fixture right
		// after and the global pointer would dangle.
		CVornicReferencedMediaManager::SetInstance(m_previous);
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	static std::string Name(const CVornicReferencedMediaFile& f) { return f.GetFileName().toStdString(); }

	std::unique_ptr<CVornicReferencedMediaManager> m_manager = std::make_unique<CVornicReferencedMediaManager>();
	CVornicReferencedMediaManager* m_previous = nullptr;
	CVornicDocument* m_doc = nullptr;
};

TEST_F(Geometry2Media, PackingGivesUniqueRelativeNamesAndUndoRestoresThem)
{
	// The second pass has no subfolder, so the same names are expected without a prefix.
	for (const char* subfolder : {"media", ""})
	{
		// Three different paths share one file name and must be told apart by a number: x.png,
		// x0.png, x1.png. The twin has the same full path as the first and therefore shares its
		// packed name.
		CVornicReferencedSoundFile a(CVornicString("/a/x.png")), b(CVornicString("/b/x.png")), c(CVornicString("/c/x.png"));
		CVornicReferencedSoundFile twin(CVornicString("/a/x.png"));
		CVornicReferencedSoundFile web(CVornicString("http://host/x.png"));
		CVornicReferencedSoundFile bare(CVornicString("/a/readme")), dotted(CVornicString("/d.v2/file"));
		m_manager->SetPackingSubfolder(CVornicString(subfolder));
		m_manager->PrepareForPacking();
		const std::string p = *subfolder != 0 ? std::string(subfolder) + "/" : "";
		EXPECT_EQ(Name(a), p + "x.png");
		EXPECT_EQ(Name(twin), p + "x.png");
		EXPECT_EQ(Name(b), p + "x0.png");
		EXPECT_EQ(Name(c), p + "x1.png");
		EXPECT_EQ(Name(web), "http://host/x.png");
		// The name is put together as stem, dot and extension, so a file without an extension ends
		// in a bare dot.
		EXPECT_EQ(Name(bare), p + "readme.");
		// The extension is taken from the file name only.
		EXPECT_EQ(Name(dotted), p + "file.");
		const auto listed = m_manager->GetReferencedFiles();
		// Seven objects give six entries because the twins fall together under one packed name.
		EXPECT_EQ(listed.size(), 6u);
		ASSERT_EQ(listed.count(CVornicString("http://host/x.png")), 1u);
		// The map is keyed by packed name, and the first half of its value is the original path.
		EXPECT_EQ(listed.at(CVornicString(p + "x0.png")).first, CVornicString("/b/x.png"));
		EXPECT_TRUE(listed.at(CVornicString(p + "x0.png")).second);
		// While packing the registry does not move.
		EXPECT_FALSE(m_manager->RemoveMediaFile(CVornicString("/a/x.png"), &a));
		m_manager->UndoPrepareForPacking();
		EXPECT_EQ(Name(a), "/a/x.png");
		EXPECT_EQ(Name(c), "/c/x.png");
		EXPECT_TRUE(m_manager->GetReferencedFiles().empty());
		// After the undo the lookup from original to relative path is empty, while the opposite
		// lookup on the next line still answers.
		EXPECT_TRUE(m_manager->GetRelativePathFromOriginalPath(CVornicString("/a/x.png")).IsEmpty());
		EXPECT_EQ(m_manager->GetOriginalPathFromRelativePath(CVornicString(p + "x.png")), CVornicString("/a/x.png"));
		// The registry counts file objects and not distinct names, so both twins are included
		// here.
		EXPECT_EQ(m_manager->GetMediaFiles(eVornicMediaFileType_Sound).size(), 7u);
		// Reset empties the registry while the seven objects still exist; their destructors run
		// afterwards, before the next pass builds new ones.
		m_manager->Reset();
	}
}

TEST_F(Geometry2Media, UnsafeNamesAndSubfoldersAreRefused)
{
	// The last part of this path is "..", which packing must not turn into a relative name. The
	// file keeps its full path and is not listed.
	CVornicReferencedSoundFile up(CVornicString("/a/.."));
	CVornicReferencedSoundFile fine(CVornicString("/a/y.wav"));
	// Covers a leading and an inner parent step, an absolute path, a drive letter and a backslash.
	// The subfolder is empty from the start and stays so through all five.
	for (const char* bad : {"../out", "/abs", "a/../b", "c:\\x", "a\\b"})
	{
		m_manager->SetPackingSubfolder(CVornicString(bad));
		EXPECT_TRUE(m_manager->PackingSubfolder().IsEmpty()) << bad;
	}
	m_manager->SetPackingSubfolder(CVornicString("media/sounds"));
	// A slash is appended on setting, so packing can put the subfolder directly in front of the
	// file name.
	EXPECT_EQ(m_manager->PackingSubfolder(), CVornicString("media/sounds/"));
	m_manager->PrepareForPacking();
	EXPECT_EQ(Name(up), "/a/..");
	EXPECT_EQ(Name(fine), "media/sounds/y.wav");
	EXPECT_EQ(m_manager->GetReferencedFiles().size(), 1u);
	m_manager->UndoPrepareForPacking();
	EXPECT_EQ(Name(fine), "/a/y.wav");
}

TEST_F(Geometry2Media, RegistryAddsDuplicatesAndRemovesByFileOrByName)
{
	// A file without a name is not in the registry; it enters when it gets one.
	CVornicReferencedVideoFile v;
	EXPECT_TRUE(m_manager->GetMediaFiles(eVornicMediaFileType_Unspecified).empty());
	v.SetFileName(CVornicString("/a/x.png"));
	// The same path arrives through SetFileName, an explicit add and an add with no file object,
	// after which the video list holds two entries.
	m_manager->AddMediaFile(CVornicString("/a/x.png"), &v);
	m_manager->AddMediaFile(CVornicString("/a/x.png"), nullptr);
	EXPECT_EQ(m_manager->GetMediaFiles(eVornicMediaFileType_Video).size(), 2u);
	EXPECT_TRUE(m_manager->RemoveMediaFile(CVornicString("/a/x.png"), &v));
	EXPECT_EQ(m_manager->GetMediaFiles(eVornicMediaFileType_Unspecified).size(), 1u);

	CVornicReferencedSoundFile a(CVornicString("/a/x.png")), b(CVornicString("/b/x.png")), other(CVornicString("/b/y.png"));
	// With true the text is compared to the file name without its folder, so one call removes
	// x.png from both /a and /b. With false, further down, the full path must match.
	EXPECT_TRUE(m_manager->RemoveMediaFile(CVornicString("x.png"), true));
	const auto left = m_manager->GetMediaFiles(eVornicMediaFileType_Unspecified);
	ASSERT_EQ(left.size(), 1u);
	EXPECT_EQ(left.begin()->second, &other);
	EXPECT_TRUE(m_manager->RemoveMediaFile(CVornicString("/b/y.png"), false));
	EXPECT_TRUE(m_manager->GetMediaFiles(eVornicMediaFileType_Unspecified).empty());
	// A copy registers under the same name; destruction unregisters.
	{
		// The source was unregistered by the removal above, so the single entry belongs to the
		// copy alone.
		CVornicReferencedSoundFile copy(other);
		EXPECT_EQ(m_manager->GetMediaFiles(eVornicMediaFileType_Sound).size(), 1u);
	}
	EXPECT_TRUE(m_manager->GetMediaFiles(eVornicMediaFileType_Sound).empty());
}

TEST_F(Geometry2Media, AddonsAreLiveWhileRegisteredAndArchiveFromTheirVersion)
{
	CVornicReferencedAddonsFile addon(CVornicString("/p/plugin.bin"), true);
	EXPECT_FALSE(addon.IsDeleted());
	// IsDeleted follows the registry: removing the entry makes the add-on count as deleted, and
	// setting a name registers it again and revives it.
	m_manager->RemoveMediaFile(CVornicString("plugin.bin"), true);
	EXPECT_TRUE(addon.IsDeleted());
	addon.SetFileName(CVornicString("/q/plugin.bin"));
	EXPECT_FALSE(addon.IsDeleted());

	MemoryArchive writer(false);
	writer.SetVersion(13066);
	ASSERT_TRUE(addon.ArchiveReadWrite(writer));
	CVornicReferencedAddonsFile read;
	EXPECT_FALSE(read.GetPackFileForVRPackage());
	MemoryArchive reader(true, writer.Bytes());
	reader.SetVersion(13066);
	ASSERT_TRUE(read.ArchiveReadWrite(reader));
	EXPECT_EQ(Name(read), "/q/plugin.bin");
	EXPECT_TRUE(read.GetPackFileForVRPackage());
	// Reading a name from an archive registers the file, so the list holds the written add-on and
	// the one read.
	EXPECT_EQ(m_manager->GetMediaFiles(eVornicMediaFileType_Addon).size(), 2u);
	registerCoreArchivable();
	EXPECT_EQ(CVornicArchivableFactory::GetInstance()->TypeOf(&read), CVornicString("CVornicReferencedAddonsFile"));

	// At version 13042 the add-on has no record: reading succeeds, consumes no byte and leaves the
	// name empty.
	MemoryArchive old(true, writer.Bytes());
	old.SetVersion(13042);
	CVornicReferencedAddonsFile untouched;
	ASSERT_TRUE(untouched.ArchiveReadWrite(old));
	EXPECT_TRUE(Name(untouched).empty());
	EXPECT_EQ(old.RemainingBytes(), writer.Bytes().size());

	// A truncated record fails and leaves the add-on unregistered under no new name.
	auto bytes = writer.Bytes();
	bytes.resize(bytes.size() - 3);
	MemoryArchive cut(true, bytes);
	cut.SetVersion(13066);
	CVornicReferencedAddonsFile broken;
	EXPECT_FALSE(broken.ArchiveReadWrite(cut));
	// Still the same two add-ons; the one read at the old version never got a name either.
	EXPECT_EQ(m_manager->GetMediaFiles(eVornicMediaFileType_Addon).size(), 2u);
}

TEST_F(Geometry2Media, RelativeNamesBecomeAbsoluteOnlyInsideTheBaseFolder)
{
	const std::filesystem::path base = std::filesystem::temp_directory_path() / "vgeom2-media-test";
	// Clears what an interrupted earlier run may have left behind.
	std::filesystem::remove_all(base);
	std::filesystem::create_directories(base / "media");
	std::ofstream(base / "media" / "x.png") << "x";
	// This file really exists, so only its place outside the base folder can keep its name
	// relative. The missing file covers the other condition.
	std::ofstream(base.parent_path() / "vgeom2-outside.png") << "x";
	CVornicReferencedSoundFile inside(CVornicString("media/x.png"));
	CVornicReferencedSoundFile missing(CVornicString("media/none.png"));
	CVornicReferencedSoundFile escape(CVornicString("../vgeom2-outside.png"));
	m_manager->MakeRelativeMediaFilesAbsolute(CVornicString(base.string()));
	EXPECT_EQ(Name(inside), (base / "media" / "x.png").string());
	EXPECT_EQ(Name(missing), "media/none.png");
	EXPECT_EQ(Name(escape), "../vgeom2-outside.png");
	// A name that was made absolute is still found from its relative form.
	EXPECT_EQ(m_manager->GetOriginalPathFromRelativePath(CVornicString("MEDIA/X.PNG")), CVornicString((base / "media" / "x.png").string()));
	// The lookup above ignores case, and a name it does not know gives an empty string.
	EXPECT_TRUE(m_manager->GetOriginalPathFromRelativePath(CVornicString("nothing")).IsEmpty());
	std::filesystem::remove_all(base);
	std::filesystem::remove(base.parent_path() / "vgeom2-outside.png");
}

} // namespace
