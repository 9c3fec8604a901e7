#include "../VornicTestSimFile.h"
#include "../VornicTestPrinting.h"
#include "RigTestHelpers.h"

#include "Vornic3DObject.h"
#include "VornicArchivableFactory.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMorphController.h"
#include "VornicMorphingTable.h"
#include "VornicReadArchive.h"
#include "VornicRigGeometryTable.h"
#include "VornicSectionPlane.h"
#include "VornicSkeletonJoint.h"
#include "VornicSplatData.h"
#include "VornicGeneralEntityProxy.h"
#include "VornicVerticiesTable.h"
#include "VornicWriteArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

using namespace Vornic;
using VornicRigTest::SameMatrix;
namespace fs = std::filesystem;

namespace
{

template <typename T>
T* FirstNamed(CVornicDocument* d, enumEntityType type, const wchar_t* name)
{
	for (unsigned int i = 1; i < d->TableSize(type); ++i)
		if (auto* entity = dynamic_cast<T*>(d->EntityAt(type, i)); entity != nullptr && entity->Name() == CVornicString(name))
			return entity;
	return nullptr;
}

class RigsInAFile : public ::testing::Test
{
protected:
	void SetUp() override
	{
		registerCoreArchivable();
		m_dir = fs::temp_directory_path() / ("vornic-rigs-" + std::to_string(::getpid()));
		fs::create_directories(m_dir);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		for (CVornicDocument* d : m_documents)
			container->DestroyDocument(d);
		container->SetActiveDocument(nullptr);
		fs::remove_all(m_dir);
	}

	bool Save(CVornicDocument* d, const std::string& path)
	{
		return VornicTest::SaveSimFile(d, path);
	}

	CVornicDocument* Load(const std::string& path)
	{
		return VornicTest::LoadSimFile(path, m_documents);
	}

	fs::path m_dir;
	std::vector<CVornicDocument*> m_documents;
};

TEST_F(RigsInAFile, JointsTablesControllersPlanesAndSplatsComeBack)
{
	CVornicDocument* d = CVornicDocument::Create(true);
	m_documents.push_back(d);

	CVornicSkeletonJoint* hip = CVornicSkeletonJoint::Create(d);
	hip->SetName(CVornicString(L"Hip"));
	hip->SetJointType(eJointType_ROOT);
	hip->SetInvBindMatrix(CVornicMatrix::CreateTranslation(0, -1, 0));
	CVornicSkeletonJoint* knee = CVornicSkeletonJoint::Create(d);
	knee->SetName(CVornicString(L"Knee"));
	knee->SetParent(hip);
	knee->SetInvBindMatrix(CVornicMatrix::CreateTranslation(0, -0.5, 0));

	CVornic3DObject* leg = CVornic3DObject::Create(d);
	leg->SetName(CVornicString(L"Leg"));
	CVornicGeometry* mesh = CVornicGeometry::CreateBox(d);
	leg->SetGeometry(mesh);
	CVornicRigGeometryTable* rig = CVornicRigGeometryTable::Create(d);
	rig->SetSkeletonJointData(hip, {{0, 0.25}, {1, 1.0}});
	rig->SetSkeletonJointData(knee, {{0, 0.75}});
	mesh->SetRigGeometryTable(rig);

	CVornicGeometry* target = CVornicGeometry::CreateBox(d);
	target->SetName(CVornicString(L"Length"));
	CVornicMorphingTable* morphs = CVornicMorphingTable::Create(d);
	morphs->AddMorphGeometry(target, 0.4);
	leg->SetMorphingTable(morphs);
	CVornicMorphController* top = CVornicMorphController::Create(d);
	top->SetName(CVornicString(L"Top"));
	top->SetControllerType(CVornicControllerNode::eControllerType_FIRST);
	top->SetVertexIndex(3);
	top->SetBasicLength(1.5);
	CVornicMorphController* bottom = CVornicMorphController::Create(d);
	bottom->SetName(CVornicString(L"Bottom"));
	bottom->SetControllerType(CVornicControllerNode::eControllerType_SECOND);
	CVornicControllerNode::PairControllers(top, bottom);
	top->AddAffectedNode(leg);

	CVornicSectionPlane* cut = CVornicSectionPlane::Create(d);
	cut->SetName(CVornicString(L"Cut A"));

	CVornicSplatData* splats = CVornicSplatData::Create(d);
	splats->SetObject(leg);
	std::vector<unsigned char> records(64);
	for (size_t i = 0; i < records.size(); ++i)
		records[i] = static_cast<unsigned char>(i * 7 + 1);
	splats->SetSplats(std::vector<unsigned char>(records), 2, CVornicSplatData::eSplatFormat_Packed32);

	const std::string path = (m_dir / "rigs.sim").string();
	ASSERT_TRUE(Save(d, path));
	CVornicDocument* loaded = Load(path);
	ASSERT_NE(loaded, nullptr);

	auto* hipRead = FirstNamed<CVornicSkeletonJoint>(loaded, eEntityType_SKELETON_JOINT, L"Hip");
	auto* kneeRead = FirstNamed<CVornicSkeletonJoint>(loaded, eEntityType_SKELETON_JOINT, L"Knee");
	ASSERT_NE(hipRead, nullptr);
	ASSERT_NE(kneeRead, nullptr);
	EXPECT_EQ(hipRead->GetJointType(), eJointType_ROOT);
	EXPECT_EQ(kneeRead->FindSkeletonRoot(), hipRead);
	EXPECT_TRUE(SameMatrix(kneeRead->GetInitialPosition(), CVornicMatrix::CreateTranslation(0, -0.5, 0)));

	auto* legRead = FirstNamed<CVornic3DObject>(loaded, eEntityType_OBJECT, L"Leg");
	ASSERT_NE(legRead, nullptr);
	ASSERT_NE(legRead->Geometry(), nullptr);
	CVornicRigGeometryTable* rigRead = legRead->Geometry()->RigGeometryTable();
	ASSERT_NE(rigRead, nullptr);
	EXPECT_EQ(rigRead->GetSkeletonJoints(), (std::vector<CVornicSkeletonJoint*>{hipRead, kneeRead}));
	EXPECT_EQ(rigRead->GetVertexInfluences(kneeRead), (CVornicRigGeometryTable::Weights{{0, 0.75}}));
	EXPECT_EQ(rigRead->GetSkeletonRoot(), hipRead);

	CVornicMorphingTable* morphsRead = legRead->MorphingTable();
	ASSERT_NE(morphsRead, nullptr);
	CVornicGeometry* targetRead = morphsRead->GetMorphGeometry(CVornicString(L"length"));
	ASSERT_NE(targetRead, nullptr);
	EXPECT_EQ(targetRead->Document(), loaded);
	EXPECT_EQ(morphsRead->GetMorphWeight(targetRead), 0.4);
	EXPECT_EQ(morphsRead->ObjectsReferencingThisTable(), (std::vector<CVornic3DObject*>{legRead}));

	auto* topRead = FirstNamed<CVornicMorphController>(loaded, eEntityType_MORPH_CONTROLLER, L"Top");
	auto* bottomRead = FirstNamed<CVornicMorphController>(loaded, eEntityType_MORPH_CONTROLLER, L"Bottom");
	ASSERT_NE(topRead, nullptr);
	ASSERT_NE(bottomRead, nullptr);
	EXPECT_EQ(topRead->GetVertexIndex(), 3u);
	EXPECT_EQ(topRead->GetBasicLength(), 1.5);
	std::vector<CVornicControllerNode*> paired;
	topRead->ListPairedControllers(paired);
	EXPECT_EQ(paired, (std::vector<CVornicControllerNode*>{bottomRead}));
	std::vector<CVornicSceneNode*> affected;
	topRead->ListAffectedNodes(affected);
	EXPECT_EQ(affected, (std::vector<CVornicSceneNode*>{legRead}));

	EXPECT_NE(FirstNamed<CVornicSectionPlane>(loaded, eEntityType_SECTION_PLANE, L"Cut A"), nullptr);

	CVornicSplatData* splatsRead = CVornicSplatData::FindForObject(legRead);
	ASSERT_NE(splatsRead, nullptr);
	EXPECT_EQ(splatsRead->SplatCount(), 2u);
	// The payload travels in the document body's splat list.
	ASSERT_NE(splatsRead->PackedData(), nullptr);
	EXPECT_EQ(std::vector<unsigned char>(splatsRead->PackedData(), splatsRead->PackedData() + 64), records);
}

TEST_F(RigsInAFile, OnlyCarriedSplatPayloadsAreStored)
{
	// A payload is stored for live splat data with a payload and a live object; the others
	// (no object, a deleted object) come back without one, told apart by their counts.
	CVornicDocument* d = CVornicDocument::Create(true);
	m_documents.push_back(d);
	CVornic3DObject* kept = CVornic3DObject::Create(d);
	kept->SetGeometry(CVornicGeometry::CreateBox(d));
	CVornic3DObject* gone = CVornic3DObject::Create(d);
	gone->SetGeometry(CVornicGeometry::CreateBox(d));
	const auto splats = [&](CVornic3DObject* object, unsigned int count) {
		CVornicSplatData* data = CVornicSplatData::Create(d);
		data->SetObject(object);
		data->SetSplats(std::vector<unsigned char>(count * 32, static_cast<unsigned char>(count)), count,
			CVornicSplatData::eSplatFormat_Packed32);
		return data;
	};
	splats(kept, 1);
	splats(nullptr, 2);
	splats(gone, 3);
	CVornicSplatData::Create(d)->SetObject(kept); // no payload at all
	gone->MarkAsDeleted(true);

	const std::string path = (m_dir / "splats.sim").string();
	ASSERT_TRUE(Save(d, path));
	CVornicDocument* loaded = Load(path);
	ASSERT_NE(loaded, nullptr);
	std::map<unsigned int, bool> payloadByCount;
	for (CVornicGeneralEntityProxy* proxy : loaded->GeneralEntityProxiesInOrder())
		if (auto* data = dynamic_cast<CVornicSplatData*>(proxy->Entity()))
			payloadByCount[data->SplatCount()] = data->PackedData() != nullptr;
	EXPECT_EQ(payloadByCount[1], true);
	EXPECT_EQ(payloadByCount[2], false);
	EXPECT_EQ(payloadByCount[3], false);
}

} // namespace
