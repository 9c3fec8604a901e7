/*
 * Copies several document payload types and checks which parts of a copy are its own and which it
 * shares with its source. A test fills a source, copies it by copy constructor or through the
 * archivable factory, then changes or destroys the copy and reads the source again. Matrices,
 * splat bytes, sub-clauses and morph weights must be separate, while the rig table's unbaked
 * tables stay the same pointers. The fixture registers the archivable types and creates the
 * document before each test, and destroys that document afterwards.
 */
#include "VornicArchivableFactory.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMorphingTable.h"
#include "VornicRigGeometryTable.h"
#include "VornicSceneNodeQuery.h"
#include "VornicSolidHint.h"
#include "VornicSplatData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vornic;

namespace
{

class PayloadCopy : public ::testing::Test
{
protected:
	void SetUp() override
	{
		registerCoreArchivable();
		m_doc = CVornicDocument::Create(false);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	CVornicDocument* m_doc = nullptr;
};

} // namespace

TEST_F(PayloadCopy, SolidHintCopiesAreDeep)
{
	CVornicSolidHint hint;
	hint.m_attributes.m_matrix = CVornicMatrix::CreateTranslation(1, 2, 3);
	hint.m_attributes.m_point = CVornic3DVertex(4, 5, 6);
	hint.m_attributes.m_value1 = 0.5;
	hint.m_attributes.m_value2 = 0.25;
	hint.m_ids.resize(2);

	std::unique_ptr<CVornicArchivable> made(CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(hint));
	// The factory returns a base pointer, so the cast proves that the copy has the hint's full
	// type. Ownership stays with made; copy is just a view of it.
	auto* copy = dynamic_cast<CVornicSolidHint*>(made.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->m_attributes.m_matrix, hint.m_attributes.m_matrix);
	EXPECT_EQ(copy->m_attributes.m_point, hint.m_attributes.m_point);
	EXPECT_EQ(copy->m_attributes.m_value2, 0.25);
	EXPECT_EQ(copy->m_ids.size(), 2u);

	// Element (0, 3) holds the x translation, 1 in the source. Writing 99 to the copy would show
	// up in the source if the two shared a matrix.
	copy->m_attributes.m_matrix.M(0, 3) = 99.0;
	EXPECT_EQ(hint.m_attributes.m_matrix.M(0, 3), 1.0);
}

TEST_F(PayloadCopy, RigTableSharesItsUnbakedTables)
{
	auto* table = CVornicRigGeometryTable::Create(m_doc);
	// These addresses point at no real table. The test compares them and nothing more, so it holds
	// only while storing, copying and destroying a rig table leave them unread.
	auto* vertices = reinterpret_cast<CVornicVerticiesTable*>(0x1000);
	auto* normals = reinterpret_cast<CVornicVerticiesNormalsTable*>(0x2000);
	table->SetNonBakedVerticesTable(vertices);
	table->SetNonBakedVerticesNormalsTable(normals);
	table->SetSkeletonJointData(CVornicID(), CVornicRigGeometryTable::Weights{{3, 0.5}, {7, 0.25}});

	std::unique_ptr<CVornicRigGeometryTable> copy(new CVornicRigGeometryTable(*table));
	EXPECT_EQ(copy->GetNonBakedVerticesTable(), vertices);
	EXPECT_EQ(copy->GetNonBakedVerticesNormalsTable(), normals);
	EXPECT_EQ(copy->WeightsByJoint(), table->WeightsByJoint());
	EXPECT_EQ(copy->WeightsByVertex(), table->WeightsByVertex());
	copy->SetNonBakedVerticesTable(nullptr);
	copy.reset();
	EXPECT_EQ(table->GetNonBakedVerticesTable(), vertices);
	// The vertex indices come from the weights: {3, 0.5} and {7, 0.25} give 3 and 7, still there
	// after the copy is gone.
	EXPECT_EQ(table->GetVerticesIndices(), (std::vector<unsigned int>{3, 7}));
}

TEST_F(PayloadCopy, SplatCopiesOwnTheirBytesAndCountAsLive)
{
	// Counts are compared with this starting value, so splats alive before the test do not matter.
	const int before = CVornicSplatData::LiveCount();
	{
		auto* empty = CVornicSplatData::Create(m_doc);
		std::unique_ptr<CVornicSplatData> emptyCopy(new CVornicSplatData(*empty));
		EXPECT_EQ(emptyCopy->PackedData(), nullptr);
		EXPECT_EQ(emptyCopy->SplatCount(), 0u);
		// The source goes first and the copy at the end of the block, so the copy has to outlive
		// it.
		delete empty;
	}
	EXPECT_EQ(CVornicSplatData::LiveCount(), before);

	auto* splat = CVornicSplatData::Create(m_doc);
	std::vector<unsigned char> bytes(96);
	for (std::size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = static_cast<unsigned char>(i);
	// 96 bytes for 3 splats is 32 bytes each.
	splat->SetSplats(std::move(bytes), 3, CVornicSplatData::eSplatFormat_Packed32);

	const int withSource = CVornicSplatData::LiveCount();
	CVornicArchivable* made = CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(*splat);
	auto* copy = dynamic_cast<CVornicSplatData*>(made);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(CVornicSplatData::LiveCount(), withSource + 1);
	EXPECT_EQ(copy->SplatCount(), 3u);
	ASSERT_NE(copy->PackedData(), nullptr);
	EXPECT_NE(copy->PackedData(), splat->PackedData());
	EXPECT_EQ(std::vector<unsigned char>(copy->PackedData(), copy->PackedData() + 96),
		std::vector<unsigned char>(splat->PackedData(), splat->PackedData() + 96));
	delete made;
	EXPECT_EQ(CVornicSplatData::LiveCount(), withSource);
	delete splat;
	EXPECT_EQ(CVornicSplatData::LiveCount(), before);
}

// Clauses own their sub-clauses, so a copy gets its own equal sub-clause tree and destroying it
// leaves the source's tree intact.
TEST_F(PayloadCopy, QueryClauseCopyKeepsTheSourceTreeAlive)
{
	CVornicSceneNodeQueryClause root;
	root.clauseType = 1;
	root.SetParameter(CVornicString(L"verb"), CVornicString(L"equals"), CVornicString(L"string"));
	// AddSubClause passes the leaf to root, so the test never deletes it.
	auto* leaf = new CVornicSceneNodeQueryClause();
	leaf->leafProperty = 2;
	ASSERT_TRUE(root.AddSubClause(leaf));
	{
		CVornicSceneNodeQueryClause copy(root);
		EXPECT_EQ(copy.clauseType, 1);
		EXPECT_EQ(copy.GetParameters(), root.GetParameters());
		ASSERT_EQ(copy.SubClauses().size(), 1u);
		EXPECT_EQ(copy.SubClauses()[0]->leafProperty, 2);
	}
	ASSERT_EQ(root.SubClauses().size(), 1u);
	EXPECT_EQ(root.SubClauses()[0], leaf);
	EXPECT_EQ(leaf->leafProperty, 2);
}

TEST_F(PayloadCopy, MorphingTableCopiesTargetsAndWeights)
{
	auto* table = CVornicMorphingTable::Create(m_doc);
	table->AddMorphGeometry(CVornicID(), 0.75);
	std::unique_ptr<CVornicMorphingTable> copy(new CVornicMorphingTable(*table));
	std::vector<double> weights;
	copy->ListAllMorphGeometriesWeights(weights);
	EXPECT_EQ(weights, (std::vector<double>{0.75}));
	// The copy's weight becomes 0.1 while the source must still read 0.75.
	copy->SetMorphWeight(0u, 0.1);
	EXPECT_EQ(table->GetMorphWeight(0u), 0.75);
}
