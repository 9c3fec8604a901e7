// The seed documents of the document fuzz target go through a .sim file each and read back as they
// were written, and their B-splines become line paths. With VORNIC_SIM_SEEDS_DIR set the files are
// written into that folder and kept: that is how Tests/Fuzz/SimDocument/corpus/ gets its seed-*.sim
// and found-*.sim files made by the library's own writer.

#include "../VornicTestDocumentDump.h"
#include "../VornicTestSeedDocuments.h"
#include "../VornicTestSimFile.h"
#include "VornicArchivableFactory.h"
#include "VornicDocumentsContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace Vornic;
namespace fs = std::filesystem;

namespace
{
void FreshContainer()
{
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
}
} // namespace

TEST(SimSeeds, EachSeedDocumentReadsBackAsWrittenAndItsBsplinesBecomeLinePaths)
{
	registerCoreArchivable();
	const char* keep = std::getenv("VORNIC_SIM_SEEDS_DIR");
	const fs::path dir = keep != nullptr ? fs::path(keep) : fs::temp_directory_path() / ("vornic-sim-seeds-" + std::to_string(::getpid()));
	fs::create_directories(dir);
	for (const VornicTest::FSeedDocument& seed : VornicTest::SeedDocuments())
	{
		SCOPED_TRACE(seed.name);
		FreshContainer();
		CVornicDocument* written = seed.build([] { return CVornicDocument::Create(true); });
		ASSERT_NE(written, nullptr);
		const std::string before = VornicTest::NormaliseUuids(VornicTest::Dump(written), 1);
		const std::string path = (dir / (std::string(seed.name) + ".sim")).string();
		ASSERT_TRUE(VornicTest::SaveSimFile(written, path, seed.version));

		FreshContainer();
		std::vector<CVornicDocument*> loaded;
		CVornicDocument* read = VornicTest::LoadSimFile(path, loaded);
		ASSERT_NE(read, nullptr);
		// An older layout reads into the same tables, with what it does not hold at its defaults.
		if (seed.version == CVornicArchiveBase::kCurrentVersion)
		{
			EXPECT_EQ(VornicTest::NormaliseUuids(VornicTest::Dump(read), 1), before);
		}
		std::vector<CVornicEntity*> splines;
		read->ListAllReferencedEntities(splines, eEntityType_BSPLINE);
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		container->ReplaceBSplinesWithLinePathsInAllDocuments();
		for (CVornicEntity* spline : splines)
		{
			EXPECT_FALSE(container->GetLinePathIDFor(spline->ID()).IsDefault()) << spline->Name().toStdString();
		}
	}
	FreshContainer();
	if (keep == nullptr)
		fs::remove_all(dir);
}
