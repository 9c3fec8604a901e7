#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"
#include "RigTestHelpers.h"

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicRigGeometryTable.h"
#include "VornicSkeletonJoint.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Vornic;
using VornicRigTest::SameMatrix;
using VornicTest::MemoryArchive;

namespace
{

std::map<unsigned int, CVornicRigGeometryTable::Weights> ByIndex(const std::map<CVornicID, CVornicRigGeometryTable::Weights>& byJoint)
{
	std::map<unsigned int, CVornicRigGeometryTable::Weights> out;
	for (const auto& [id, weights] : byJoint)
		out[id.Index()] = weights;
	return out;
}

class Skinning : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_doc = CVornicDocument::Create(true);
		// Index 0 of the joint table is the default entity.
		if (m_doc->TableSize(eEntityType_SKELETON_JOINT) == 0)
			CVornicSkeletonJoint::Create(m_doc);
		m_a = CVornicSkeletonJoint::Create(m_doc);
		m_b = CVornicSkeletonJoint::Create(m_doc);
		m_table = CVornicRigGeometryTable::Create(m_doc);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	double ByVertex(unsigned int vertex, CVornicSkeletonJoint* joint)
	{
		return m_table->WeightsByVertex().at(vertex).at(joint->ID());
	}
	double ByJoint(CVornicSkeletonJoint* joint, unsigned int vertex)
	{
		return m_table->WeightsByJoint().at(joint->ID()).at(vertex);
	}

	CVornicDocument* m_doc = nullptr;
	CVornicSkeletonJoint* m_a = nullptr;
	CVornicSkeletonJoint* m_b = nullptr;
	CVornicRigGeometryTable* m_table = nullptr;
};

TEST_F(Skinning, SettersKeepOrReplaceWeightsPerMap)
{
	// The single-weight form never changes an existing weight.
	m_table->SetSkeletonJointData(m_a, 3, 0.5);
	m_table->SetSkeletonJointData(m_a, 3, 0.8);
	EXPECT_EQ(ByJoint(m_a, 3), 0.5);
	EXPECT_EQ(ByVertex(3, m_a), 0.5);

	// The map form replaces the by-joint entry but only adds missing by-vertex weights.
	m_table->SetSkeletonJointData(m_a, {{3, 0.8}, {4, 0.25}});
	EXPECT_EQ(ByJoint(m_a, 3), 0.8);
	EXPECT_EQ(ByVertex(3, m_a), 0.5);
	EXPECT_EQ(ByVertex(4, m_a), 0.25);
	m_table->SetSkeletonJointData(m_a, {{4, 0.25}});
	EXPECT_EQ(m_table->WeightsByJoint().at(m_a->ID()).count(3), 0u);
	EXPECT_EQ(m_table->GetVerticesIndices(), (std::vector<unsigned int>{3, 4}));

	// Null and deleted joints are refused.
	m_table->SetSkeletonJointData(nullptr, 9, 1.0);
	m_b->MarkAsDeleted(true);
	m_table->SetSkeletonJointData(m_b, 9, 1.0);
	m_table->SetSkeletonJointData(m_b, {{9, 1.0}});
	EXPECT_EQ(m_table->WeightsByVertex().count(9), 0u);
	EXPECT_EQ(m_table->GetSkeletonJoints(), (std::vector<CVornicSkeletonJoint*>{m_a}));

	// A later normalisation that changes anything rebuilds the by-joint map from the by-vertex one.
	m_table->SetSkeletonJointData(m_a, 7, 0.3);
	m_table->NormalizeWeights();
	EXPECT_EQ(ByJoint(m_a, 3), 1.0);
	EXPECT_EQ(ByJoint(m_a, 7), 1.0);

	// Removing a vertex leaves the other indexes alone.
	m_table->RemoveInfluencedVertix(3);
	EXPECT_EQ(m_table->GetVerticesIndices(), (std::vector<unsigned int>{4, 7}));
	EXPECT_EQ(m_table->WeightsByJoint().at(m_a->ID()).count(3), 0u);
}

TEST_F(Skinning, NormalizeWeightsOnlyOutsideTheTolerance)
{
	m_table->SetSkeletonJointData(m_a, 1, 0.3);
	m_table->SetSkeletonJointData(m_b, 1, 0.3);
	m_table->SetSkeletonJointData(m_a, 2, 0.995);
	m_table->SetSkeletonJointData(m_b, 2, 0.01);
	m_table->SetSkeletonJointData(m_a, 3, 0.0);
	m_table->SetSkeletonJointData(m_a, 4, 3.0);
	m_table->SetSkeletonJointData(m_a, 5, 0.7);
	m_table->SetSkeletonJointData(m_b, 5, 0.35);
	m_table->SetSkeletonJointData(m_a, 6, 0.485);
	m_table->SetSkeletonJointData(m_b, 6, 0.485);
	m_table->NormalizeWeights();
	EXPECT_DOUBLE_EQ(ByVertex(1, m_a), 0.5);
	EXPECT_DOUBLE_EQ(ByVertex(1, m_b), 0.5);
	EXPECT_EQ(ByVertex(2, m_a), 0.995);
	EXPECT_EQ(ByVertex(2, m_b), 0.01);
	EXPECT_EQ(ByVertex(3, m_a), 0.0);
	EXPECT_EQ(ByVertex(4, m_a), 1.0);
	// A sum of 1.05 lies outside the tolerance of 0.01.
	EXPECT_DOUBLE_EQ(ByVertex(5, m_a), 0.7 / 1.05);
	EXPECT_DOUBLE_EQ(ByVertex(5, m_b), 0.35 / 1.05);
	// A sum of 0.97 lies below it.
	EXPECT_DOUBLE_EQ(ByVertex(6, m_a), 0.5);
	EXPECT_DOUBLE_EQ(ByJoint(m_b, 1), 0.5);

	// Nothing out of range: the by-joint map keeps its own (disagreeing) weights.
	CVornicRigGeometryTable* other = CVornicRigGeometryTable::Create(m_doc);
	other->SetSkeletonJointData(m_a, 1, 1.0);
	other->SetSkeletonJointData(m_a, {{1, 0.2}});
	other->NormalizeWeights();
	EXPECT_EQ(other->WeightsByJoint().at(m_a->ID()).at(1), 0.2);
}

TEST_F(Skinning, LookUpsResolveJointsAndMakeEmptyEntries)
{
	m_table->SetSkeletonJointData(m_a, 5, 0.4);
	m_table->SetSkeletonJointData(m_b, 5, 0.6);
	auto weights = m_table->GetSkeletonJointWeight(5);
	ASSERT_EQ(weights.size(), 2u);
	EXPECT_EQ(weights[0], std::make_pair(m_a, 0.4));
	EXPECT_EQ(weights[1], std::make_pair(m_b, 0.6));
	EXPECT_TRUE(m_table->GetSkeletonJointWeight(6).empty());
	EXPECT_EQ(m_table->GetVerticesIndices(), (std::vector<unsigned int>{5, 6}));

	// A joint destroyed in its document no longer resolves.
	CVornicEntity::Destroy(m_b);
	weights = m_table->GetSkeletonJointWeight(5);
	ASSERT_EQ(weights.size(), 2u);
	EXPECT_EQ(weights[1].first, nullptr);
	EXPECT_EQ(m_table->GetSkeletonJoints(), (std::vector<CVornicSkeletonJoint*>{m_a}));
	// A joint marked deleted is left out too.
	m_a->MarkAsDeletedNoTraversal(true);
	EXPECT_TRUE(m_table->GetSkeletonJoints().empty());
	m_a->MarkAsDeletedNoTraversal(false);

	// An influence query for an unknown joint leaves an empty entry that is archived.
	CVornicSkeletonJoint* c = CVornicSkeletonJoint::Create(m_doc);
	EXPECT_TRUE(m_table->GetVertexInfluences(c).empty());
	EXPECT_EQ(m_table->WeightsByJoint().count(c->ID()), 1u);
}

TEST_F(Skinning, SkeletonRootAndInitialPositions)
{
	CVornicSkeletonJoint* child = CVornicSkeletonJoint::Create(m_doc);
	child->SetParent(m_b);
	m_b->SetParent(m_a);
	m_a->SetJointType(eJointType_ROOT);
	m_table->SetSkeletonJointData(child, 0, 1.0);
	EXPECT_EQ(m_table->GetSkeletonRoot(), m_a);
	EXPECT_EQ(child->FindSkeletonRoot(), m_a);
	// A deleted joint stops the climb below it.
	m_a->MarkAsDeletedNoTraversal(true);
	EXPECT_EQ(child->FindSkeletonRoot(), m_b);
	m_a->MarkAsDeletedNoTraversal(false);

	EXPECT_EQ(CVornicRigGeometryTable::Create(m_doc)->GetSkeletonRoot(), nullptr);
	child->MarkAsDeletedNoTraversal(true);
	EXPECT_EQ(m_table->GetSkeletonRoot(), nullptr);

	// Root: the world bind matrix. Child: the parent's inverse bind times its own bind matrix,
	// the child's place in the turned frame of its parent.
	const CVornicMatrix rootBind = CVornicMatrix::CreateTranslation(1, 2, 3) * CVornicMatrix::CreateRotaionAroundZ(M_PI / 2);
	const CVornicMatrix childBind = rootBind * CVornicMatrix::CreateTranslation(0, 3, 0);
	m_a->SetInvBindMatrix(rootBind.Inverse());
	m_b->SetInvBindMatrix(childBind.Inverse());
	EXPECT_TRUE(SameMatrix(m_a->GetInitialPosition(), rootBind));
	EXPECT_TRUE(SameMatrix(m_b->GetInitialPosition(), CVornicMatrix::CreateTranslation(0, 3, 0)));
	// A plain joint under a non-joint parent stays at identity.
	CVornicSkeletonJoint* loose = CVornicSkeletonJoint::Create(m_doc);
	loose->SetInvBindMatrix(childBind.Inverse());
	EXPECT_TRUE(loose->GetInitialPosition().IsIdentity());
}

TEST_F(Skinning, ReplaceJointsMovesWeightsAndRegistersTables)
{
	CVornicSkeletonJoint* c = CVornicSkeletonJoint::Create(m_doc);
	m_table->SetSkeletonJointData(m_a, {{1, 0.25}, {2, 0.5}});
	m_table->SetSkeletonJointData(m_b, {{2, 0.75}});
	std::map<CVornicSkeletonJoint*, CVornicSkeletonJoint*> replacement{{m_a, c}};
	m_table->ReplaceJoints(replacement);
	// b had no entry: its weights are gone and the map now names it with a null value.
	ASSERT_EQ(replacement.count(m_b), 1u);
	EXPECT_EQ(replacement[m_b], nullptr);
	EXPECT_EQ(m_table->GetSkeletonJoints(), (std::vector<CVornicSkeletonJoint*>{c}));
	EXPECT_EQ(ByVertex(2, c), 0.5);
	std::set<CVornicRigGeometryTable*> tables;
	c->GetRiggingTablesRelated(tables);
	EXPECT_EQ(tables, (std::set<CVornicRigGeometryTable*>{m_table}));

	// Two old joints onto one: the later replaces by-joint weights, by-vertex keeps the first.
	m_table->SetSkeletonJointData(m_b, {{2, 0.75}});
	std::map<CVornicSkeletonJoint*, CVornicSkeletonJoint*> merge{{c, m_a}, {m_b, m_a}};
	m_table->ReplaceJoints(merge);
	const bool bAfterC = c->ID() < m_b->ID();
	EXPECT_EQ(ByJoint(m_a, 2), bAfterC ? 0.75 : 0.5);
	EXPECT_EQ(ByVertex(2, m_a), bAfterC ? 0.5 : 0.75);

	// A destroyed table is no longer listed by the joints that knew it.
	delete m_table;
	m_table = nullptr;
	tables.clear();
	c->GetRiggingTablesRelated(tables);
	EXPECT_TRUE(tables.empty());
}

TEST_F(Skinning, GeometriesTrackTheirTable)
{
	CVornicGeometry* g = CVornicGeometry::Create(m_doc);
	CVornicRigGeometryTable* other = CVornicRigGeometryTable::Create(m_doc);
	g->SetRigGeometryTable(m_table);
	EXPECT_EQ(g->RigGeometryTable(), m_table);
	EXPECT_EQ(m_table->ListGeometriesReferencingThisTable(), (std::vector<CVornicGeometry*>{g}));
	g->SetRigGeometryTable(other);
	EXPECT_TRUE(m_table->ListGeometriesReferencingThisTable().empty());
	EXPECT_EQ(other->ListGeometriesReferencingThisTable(), (std::vector<CVornicGeometry*>{g}));
	g->SetRigGeometryTable(nullptr);
	EXPECT_EQ(g->RigGeometryTable(), nullptr);
	EXPECT_TRUE(other->ListGeometriesReferencingThisTable().empty());
	m_table->AddGeometryToGeometriesReferencingThisTable(nullptr);
	EXPECT_TRUE(m_table->ListGeometriesReferencingThisTable().empty());
}

// A copy of a skinned geometry is skinned: its own rig table with the same joint weights, and the
// bind-pose tables in place of the posed ones; the deep copy owns copies of them.
TEST_F(Skinning, CopiesOfARiggedGeometryStaySkinned)
{
	CVornicGeometry* g = CVornicGeometry::CreateBox(m_doc);
	CVornicVerticiesTable* bindPose = CVornicVerticiesTable::Create(m_doc, true);
	CVornicVerticiesNormalsTable* bindNormals = CVornicVerticiesNormalsTable::Create(m_doc, true);
	for (unsigned long i = 0; i < g->VerticiesTable()->Size(); ++i)
	{
		bindPose->PushBack(static_cast<double>(i), 2.0, 3.0);
		bindNormals->PushBack(0.0, 0.0, 1.0);
	}
	m_table->SetSkeletonJointData(m_a, {{0, 0.25}, {5, 1.0}});
	m_table->SetSkeletonJointData(m_b, {{0, 0.75}});
	m_table->SetNonBakedVerticesTable(bindPose);
	m_table->SetNonBakedVerticesNormalsTable(bindNormals);
	g->SetRigGeometryTable(m_table);
	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	object->SetGeometry(g);
	CVornic3DObject* twin = CVornic3DObject::Create(m_doc);
	twin->SetGeometry(g);

	for (bool deep : {false, true})
	{
		CVornicGeometry* copy = g->CreateCopy(m_doc, deep);
		CVornicRigGeometryTable* rig = copy->RigGeometryTable();
		ASSERT_NE(rig, nullptr) << deep;
		EXPECT_NE(rig, m_table) << deep;
		EXPECT_EQ(ByIndex(rig->WeightsByJoint()), ByIndex(m_table->WeightsByJoint())) << deep;
		EXPECT_EQ(rig->WeightsByVertex().at(0).size(), 2u) << deep;
		EXPECT_EQ(rig->ListGeometriesReferencingThisTable(), (std::vector<CVornicGeometry*>{copy})) << deep;
		EXPECT_EQ(copy->PolygonsTable() == g->PolygonsTable(), !deep) << deep;
		if (!deep)
		{
			EXPECT_EQ(copy->VerticiesTable(), bindPose);
			EXPECT_EQ(copy->VerticiesNormalsTable(), bindNormals);
			continue;
		}
		ASSERT_NE(copy->VerticiesTable(), nullptr);
		EXPECT_NE(copy->VerticiesTable(), bindPose);
		EXPECT_NE(copy->VerticiesTable(), g->VerticiesTable());
		ASSERT_EQ(copy->VerticiesTable()->Size(), bindPose->Size());
		EXPECT_EQ(copy->VerticiesTable()->At(7)->X(), 7.0);
		EXPECT_NE(copy->VerticiesNormalsTable(), bindNormals);
		EXPECT_EQ(copy->VerticiesNormalsTable()->At(7)->Z(), 1.0);
	}

	// An object made private keeps its skin.
	CVornicGeometry* own = object->PrivateGeometry(true);
	ASSERT_NE(own, g);
	ASSERT_NE(own->RigGeometryTable(), nullptr);
	EXPECT_EQ(ByIndex(own->RigGeometryTable()->WeightsByJoint()), ByIndex(m_table->WeightsByJoint()));
}

// Linking a rig table that was marked deleted brings it back.
TEST_F(Skinning, LinkingADeletedRigTableRevivesIt)
{
	CVornicGeometry* g = CVornicGeometry::Create(m_doc);
	m_table->MarkAsDeleted(true);
	g->SetRigGeometryTable(m_table);
	EXPECT_FALSE(m_table->IsDeleted());
	EXPECT_EQ(g->RigGeometryTable(), m_table);
}

TEST_F(Skinning, TableRecordRoundTripAndVersionGate)
{
	CVornicGeometry* g = CVornicGeometry::Create(m_doc);
	g->SetRigGeometryTable(m_table);
	m_table->SetSkeletonJointData(m_a, {{1, 0.25}, {2, 0.5}});
	m_table->SetSkeletonJointData(m_b, {{2, 0.5}});
	m_table->GetVertexInfluences(CVornicSkeletonJoint::Create(m_doc));

	MemoryArchive out(false);
	ASSERT_TRUE(m_table->ArchiveReadWrite(out));
	MemoryArchive in(true, out.Bytes());
	CVornicRigGeometryTable read(m_doc);
	ASSERT_TRUE(read.ArchiveReadWrite(in));
	// Compared by table index: the document UUIDs of IDs read outside a container read may be remapped.
	EXPECT_EQ(ByIndex(read.WeightsByJoint()), ByIndex(m_table->WeightsByJoint()));
	EXPECT_EQ(ByIndex(read.WeightsByJoint()).size(), 3u);
	ASSERT_EQ(read.WeightsByVertex().size(), 2u);
	EXPECT_EQ(read.WeightsByVertex().at(2).size(), 2u);
	EXPECT_EQ(read.WeightsByVertex().at(2).begin()->second, 0.5);

	// Every truncation fails cleanly.
	for (size_t cut = 0; cut < out.Bytes().size(); ++cut)
	{
		std::vector<uint8_t> bytes(out.Bytes().begin(), out.Bytes().begin() + static_cast<std::ptrdiff_t>(cut));
		MemoryArchive shortIn(true, bytes);
		CVornicRigGeometryTable broken(m_doc);
		EXPECT_FALSE(broken.ArchiveReadWrite(shortIn)) << cut;
	}

	// Before 12500 nothing is written and nothing is read.
	MemoryArchive old(false);
	old.SetVersion(12499);
	ASSERT_TRUE(m_table->ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());
	MemoryArchive oldIn(true, {});
	oldIn.SetVersion(12499);
	CVornicRigGeometryTable empty(m_doc);
	EXPECT_TRUE(empty.ArchiveReadWrite(oldIn));
	EXPECT_TRUE(empty.WeightsByJoint().empty());
}

TEST_F(Skinning, AVertexStoredTwiceKeepsItsFirstWeight)
{
	m_table->SetSkeletonJointData(m_a, {{1, 0.25}, {2, 0.5}});
	MemoryArchive out(false);
	ASSERT_TRUE(m_table->ArchiveReadWrite(out));
	// Rename the stored vertex 2 to 1: the joint's record then lists vertex 1 twice.
	std::vector<uint8_t> bytes = out.Bytes();
	uint8_t pair[12];
	const unsigned int two = 2, one = 1;
	const double half = 0.5;
	std::memcpy(pair, &two, 4);
	std::memcpy(pair + 4, &half, 8);
	auto found = std::search(bytes.begin(), bytes.end(), std::begin(pair), std::end(pair));
	ASSERT_NE(found, bytes.end());
	std::memcpy(&*found, &one, 4);

	MemoryArchive in(true, bytes);
	CVornicRigGeometryTable read(m_doc);
	ASSERT_TRUE(read.ArchiveReadWrite(in));
	ASSERT_EQ(read.WeightsByJoint().size(), 1u);
	EXPECT_EQ(read.WeightsByJoint().begin()->second, (CVornicRigGeometryTable::Weights{{1, 0.25}}));
	ASSERT_EQ(read.WeightsByVertex().size(), 1u);
	EXPECT_EQ(read.WeightsByVertex().at(1).begin()->second, 0.25);
}

TEST_F(Skinning, JointRecordCopyAndGate)
{
	m_a->SetName(CVornicString(L"Hip"));
	m_a->SetJointType(eJointType_ROOT);
	m_a->SetInvBindMatrix(CVornicMatrix::CreateTranslation(-1, 0, 2));
	m_a->RegisterRiggingTable(m_table);
	EXPECT_EQ(m_a->EntityType(), eEntityType_SKELETON_JOINT);
	EXPECT_EQ(m_a->NodeType(), eNodeType_ASSEMBLY);
	EXPECT_FALSE(m_a->isFlex());

	// The scene-node part reads some fields by the version of the last file read.
	CVornicDocumentsContainer::DocumentsContainer()->SetVersionOfLastSimFileReadFromArchive(CVornicArchiveBase::kCurrentVersion);
	MemoryArchive out(false);
	ASSERT_TRUE(m_a->ArchiveReadWrite(out));
	MemoryArchive in(true, out.Bytes());
	CVornicSkeletonJoint read;
	ASSERT_TRUE(read.ArchiveReadWrite(in));
	EXPECT_EQ(read.Name(), CVornicString(L"Hip"));
	EXPECT_EQ(read.GetJointType(), eJointType_ROOT);
	EXPECT_TRUE(SameMatrix(read.GetInvBindMatrix(), m_a->GetInvBindMatrix()));
	std::vector<uint8_t> bytes = out.Bytes();
	bytes.pop_back();
	MemoryArchive truncated(true, bytes);
	CVornicSkeletonJoint broken;
	EXPECT_FALSE(broken.ArchiveReadWrite(truncated));

	MemoryArchive old(false);
	old.SetVersion(12499);
	ASSERT_TRUE(m_a->ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());

	CVornicDocument* target = CVornicDocument::Create(true);
	if (target->TableSize(eEntityType_SKELETON_JOINT) == 0)
		CVornicSkeletonJoint::Create(target);
	CVornicSkeletonJoint* copy = m_a->CreateDirectCopy(target, false);
	EXPECT_EQ(copy->Document(), target);
	EXPECT_EQ(copy->Name(), CVornicString(L"Hip"));
	EXPECT_EQ(copy->GetJointType(), eJointType_ROOT);
	EXPECT_EQ(copy->NodeType(), eNodeType_ASSEMBLY);
	EXPECT_TRUE(SameMatrix(copy->GetInvBindMatrix(), m_a->GetInvBindMatrix()));
	std::set<CVornicRigGeometryTable*> tables;
	copy->GetRiggingTablesRelated(tables);
	EXPECT_TRUE(tables.empty());
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(target);
}

} // namespace
