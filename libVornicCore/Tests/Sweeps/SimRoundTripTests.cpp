/*
 * Builds a scene with a capped sweep and a line path made from mesh edges, saves it to disk, loads
 * it as a second document and compares the two. The fixture adds a temporary directory to
 * SweepFixture, and a list that is handed to the loader and whose documents TearDown destroys.
 * Live entities are collected from both documents in table order, and the checks pair them by
 * index, so a file that reordered entities would fail too.
 */
#include "../VornicTestSimFile.h"
#include "SweepFixture.h"

#include "VornicArchiveBase.h"
#include "VornicLinePathGenerationTools.h"
#include "VornicMaterial.h"
#include "VornicReadArchive.h"
#include "VornicSweepEvaluator.h"
#include "VornicWriteArchive.h"

#include <filesystem>
#include <unistd.h>

using namespace Vornic;
using namespace VornicTest;
namespace fs = std::filesystem;

namespace
{

class SweepSimFile : public SweepFixture
{
protected:
	void SetUp() override
	{
		SweepFixture::SetUp();
		// The process id in the name keeps test processes running at the same time out of each
		// other's directory.
		m_dir = fs::temp_directory_path() / ("vornic-sweeps-" + std::to_string(::getpid()));
		fs::create_directories(m_dir);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		// Nothing stays active while the loaded documents are destroyed. The fixture's own
		// document is skipped below because SweepFixture::TearDown destroys it, and a second
		// destroy would act on a dead pointer.
		container->SetActiveDocument(nullptr);
		for (CVornicDocument* d : m_loaded)
			if (d != m_document)
				container->DestroyDocument(d);
		fs::remove_all(m_dir);
		SweepFixture::TearDown();
	}

	bool Save(const std::string& path)
	{
		return VornicTest::SaveSimFile(m_document, path);
	}

	CVornicDocument* Load(const std::string& path)
	{
		return VornicTest::LoadSimFile(path, m_loaded);
	}

	template <typename T>
	static std::vector<T*> Live(CVornicDocument* d, enumEntityType type)
	{
		// Slot 0 of every table holds the document's default entity.
		std::vector<T*> out;
		// The cast yields null for an empty slot or an entity of another class, so both are passed
		// over along with deleted entities.
		for (unsigned int i = 1; i < d->TableSize(type); ++i)
			if (auto* entity = dynamic_cast<T*>(d->EntityAt(type, i)); entity != nullptr && !entity->IsDeleted())
				out.push_back(entity);
		return out;
	}

	fs::path m_dir;
	std::vector<CVornicDocument*> m_loaded;
};

} // namespace

// A scene with a sweep and a path made from edges reads back with its line paths (segments,
// closed flag, pivot) and its swept meshes and sweep material.
TEST_F(SweepSimFile, SweptSceneAndGeneratedPathsRoundTrip)
{
	CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
	node->SetName(CVornicString(L"swept"));
	CVornicLinePath* path = Arc(5.0, 0.0, kPi / 2);
	CVornicLinePath* profile = Square();
	// The arc starts at (5, 0, 0) heading along +Y, so the square, which faces +Z, is turned to
	// face that way.
	profile->SetLocalMatrix(CVornicMatrix::CreateRotation(CVornic3DVertex(0, 0, 1), CVornic3DVertex(0, 1, 0), CVornic3DVertex()));
	ASSERT_TRUE(CVornicSweepEvaluator::EvaluateSweep(node, path, profile, true, eFollowerAlignmentMode_Normal, 0.0, 2));

	CVornicMeshRef lines(m_document);
	for (float x : {0.0f, 1.0f, 1.0f, 0.0f})
		lines.PushBackVertex(x, x == 0.0f ? 0.0f : 1.0f, 0.0f);
	for (int i = 0; i < 3; ++i)
	{
		int a = i, b = i + 1;
		lines.PushBackLine(a, b);
	}
	CVornic3DObject* wire = CVornic3DObject::Create(m_document);
	wire->SetGeometry(lines);
	CVornicLinePath* generated = CVornicLinePathGenerationTools::From3DObjectToLinePath(wire, m_document);
	ASSERT_NE(generated, nullptr);
	generated->SetName(CVornicString(L"from edges"));

	const std::vector<CVornicLinePath*> paths = Live<CVornicLinePath>(m_document, eEntityType_LINE_PATH);
	// The arc, the square and the path from edges. A helper path left alive by the sweep would
	// raise the count.
	ASSERT_EQ(paths.size(), 3u);
	const std::vector<CVornic3DObject*> objects = Live<CVornic3DObject>(m_document, eEntityType_OBJECT);

	const std::string file = (m_dir / "sweep.sim").string();
	ASSERT_TRUE(Save(file));
	CVornicDocument* loaded = Load(file);
	ASSERT_NE(loaded, nullptr);
	// Were the same document handed back, the comparisons below would compare it with itself and
	// pass without testing the file.
	ASSERT_NE(loaded, m_document);

	const std::vector<CVornicLinePath*> readPaths = Live<CVornicLinePath>(loaded, eEntityType_LINE_PATH);
	ASSERT_EQ(readPaths.size(), paths.size());
	for (size_t i = 0; i < paths.size(); ++i)
	{
		ASSERT_NE(readPaths[i]->BasicPath(), nullptr) << i;
		EXPECT_NEAR(readPaths[i]->BasicPath()->Length(), paths[i]->BasicPath()->Length(), 1e-9) << i;
		EXPECT_EQ(readPaths[i]->BasicPath()->IsClosed(), paths[i]->BasicPath()->IsClosed()) << i;
		EXPECT_EQ(readPaths[i]->Name(), paths[i]->Name()) << i;
		EXPECT_EQ(readPaths[i]->IsPivotDefault(), paths[i]->IsPivotDefault()) << i;
	}

	const std::vector<CVornic3DObject*> readObjects = Live<CVornic3DObject>(loaded, eEntityType_OBJECT);
	ASSERT_EQ(readObjects.size(), objects.size());
	for (size_t i = 0; i < objects.size(); ++i)
	{
		CVornicMeshRef before(objects[i]);
		CVornicMeshRef after(readObjects[i]);
		EXPECT_EQ(after.GetVertexCount(), before.GetVertexCount()) << i;
		EXPECT_EQ(after.GetTrianglesCount(), before.GetTrianglesCount()) << i;
		EXPECT_EQ(after.TexelsExist(), before.TexelsExist()) << i;
		// Only objects that had a material before the save are checked for one after it.
		if (objects[i]->Material() != nullptr)
		{
			ASSERT_NE(readObjects[i]->Material(), nullptr) << i;
			EXPECT_EQ(readObjects[i]->Material()->Name(), CVornicString(L"Material~Sweep")) << i;
		}
	}
}
