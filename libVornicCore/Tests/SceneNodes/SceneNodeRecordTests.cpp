/*
 * Writes scene nodes into memory archives and reads them back, checking which fields survive and
 * how the record layout depends on the version. Two versions play a part: the archive's own, set
 * with SetVersion, and that of the scene file being read, set through OldFileRead. Older layouts
 * are imitated by writing at an early archive version and cutting bytes out of the result. Nearly
 * all reads also check that no bytes are left over, which catches a field that is read under the
 * wrong condition.
 */
#include "SceneNodeFixture.h"

#include "VornicArchivableFactory.h"
#include "VornicArchiveBase.h"
#include "VornicHelper.h"
#include "VornicSolidHint.h"

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace SceneNodeTest
{
namespace
{

class SceneNodeRecords : public SceneNodes
{
protected:
	void SetUp() override
	{
		// The base creates m_doc, which Group() depends on, and this override would otherwise
		// replace that step.
		SceneNodes::SetUp();
		registerCoreArchivable();
	}

	static std::vector<uint8_t> Write(CVornicSceneNode* node, unsigned int version = CVornicArchiveBase::kCurrentVersion)
	{
		MemoryArchive writer(false);
		// The version decides which fields are written, so it is set before the record, and a
		// reader has to be given the same one.
		writer.SetVersion(version);
		EXPECT_TRUE(node->WriteIntoArchive(&writer));
		return writer.Bytes();
	}

	// Reads into a fresh transform node (not stored) and checks that the record was used up.
	static CVornicTransformNode* Read(const std::vector<uint8_t>& bytes, unsigned int version = CVornicArchiveBase::kCurrentVersion)
	{
		// The node is created outside any document, so the caller owns it and has to delete it.
		auto* node = new CVornicTransformNode();
		MemoryArchive reader(true, bytes);
		reader.SetVersion(version);
		EXPECT_TRUE(node->ReadFromArchive(&reader));
		EXPECT_EQ(reader.RemainingBytes(), 0u);
		return node;
	}
};

TEST_F(SceneNodeRecords, RoundTripRestoresTheRecordedFields)
{
	CVornicTransformNode* parent = Group();
	CVornicTransformNode* node = Group(parent);
	CVornicTransformNode* a = Group(node);
	CVornicTransformNode* b = Group(node);
	node->SetLocalMatrix(Translation(1, 2, 3));
	// A negative type checks that the value comes back with its sign.
	node->SetNodeType(static_cast<enumNodeType>(-1));
	node->Fix();
	node->Hide();
	node->SetPivoteTransform(Translation(0, 0, 9));
	node->SetPivotDefault(false);
	node->HideNonRenderableGeometry(false);
	node->SetVisibilityInObjectTree(false, false);
	// A value other than the default -1, so that the check at the end can tell a lost tag from a
	// restored one.
	node->SetTag(12);
	node->MetaData().SetValue(L"v", L"Key", L"Category", L"0");
	CVornicSolidHint hint;
	hint.m_attributes.m_value1 = 1.5;
	hint.m_attributes.m_value2 = 2.5;
	hint.m_ids.push_back(a->ID());
	node->SolidHintSet(hint);
	node->FixPivot(true);

	std::unique_ptr<CVornicTransformNode> read(Read(Write(node)));
	EXPECT_TRUE(read->IsFixed());
	EXPECT_TRUE(read->IsHidden());
	EXPECT_EQ(read->Name(), node->Name());
	EXPECT_EQ(read->ParentID(), parent->ID());
	EXPECT_EQ(read->LocalTransformID(), node->LocalTransformID());
	EXPECT_EQ(read->ChildIDs(), (std::vector<CVornicID>{a->ID(), b->ID()}));
	EXPECT_EQ(read->NodeType(), -1);
	EXPECT_TRUE(SameMatrix(read->PivoteTransform(), node->PivoteTransform()));
	EXPECT_FALSE(read->IsPivotDefault());
	EXPECT_FALSE(read->IsNonRenderableGeometryHidden());
	EXPECT_FALSE(read->IsVisibleInObjectTree());
	EXPECT_TRUE(read->MetaData().IsName(L"Key", L"Category"));
	CVornicSolidHint readHint;
	ASSERT_TRUE(read->SolidHintGet(readHint));
	EXPECT_EQ(readHint.m_attributes.m_value2, 2.5);
	EXPECT_EQ(readHint.m_ids, std::vector<CVornicID>{a->ID()});
	// Neither the tag nor the fixed-pivot state is recorded.
	EXPECT_EQ(read->Tag(), -1);
	EXPECT_FALSE(read->IsPivotFixed());
}

TEST_F(SceneNodeRecords, UnsetChildIDsAndUnsavedHelpersAreLeftOut)
{
	CVornicTransformNode* node = Group();
	CVornicTransformNode* a = Group(node);
	CVornicTransformNode* b = Group();
	// An unset entry between the two children.
	CVornicTransformNode* gone = Group(node);
	node->AddChild(b);
	CVornicEntity::Destroy(gone);
	// The entries are a, gone and b. The destroyed node still takes a place in the list, but only
	// two IDs reach the record.
	ASSERT_EQ(node->ChildrenCount(), 3);

	CVornicPtr<CVornicBasicHelper> point(new CVornicHelper3DPoint(CVornic3DVertex(0, 0, 5)));
	node->AddNewHelper(point);
	node->AddNewHelper(point)->SetIsSaved(false);
	node->AddNewHelper(point)->SetVisibleOnSelectionOnly(true);

	std::unique_ptr<CVornicTransformNode> read(Read(Write(node)));
	EXPECT_EQ(read->ChildIDs(), (std::vector<CVornicID>{a->ID(), b->ID()}));
	std::vector<CVornicHelper*> helpers;
	read->ListHelpers(helpers);
	ASSERT_EQ(helpers.size(), 2u);
	EXPECT_EQ(helpers[0]->ID(), 0);
	// The node held helpers 0, 1 and 2. Helper 1 is not saved, so helper 2 comes back as number 1:
	// IDs follow the position after reading and are not kept from the writing node.
	EXPECT_EQ(helpers[1]->ID(), 1);
	EXPECT_TRUE(helpers[1]->VisibleOnSelectionOnly());
	auto* shape = dynamic_cast<CVornicHelper3DPoint*>(helpers[1]->BasicHelper());
	ASSERT_NE(shape, nullptr);
	EXPECT_EQ(shape->Position(), CVornic3DVertex(0, 0, 5));

	// Only unsaved helpers: none counted, and the read node keeps no list.
	CVornicTransformNode* lonely = Group();
	const size_t withoutHelpers = Write(lonely).size();
	lonely->AddNewHelper(point)->SetIsSaved(false);
	std::unique_ptr<CVornicTransformNode> bare(Read(Write(lonely)));
	helpers.clear();
	bare->ListHelpers(helpers);
	EXPECT_TRUE(helpers.empty());
	// Equal sizes show that an unsaved helper adds no bytes to the record at all.
	EXPECT_EQ(Write(lonely).size(), withoutHelpers);
}

TEST_F(SceneNodeRecords, PivotDefaultOfFilesWithoutTheFlag)
{
	// Files from 10214 to 10413 take the flag from the pivot: default exactly when identity.
	for (const bool identity : {true, false})
	{
		CVornicTransformNode* node = Group();
		// The stored flag is deliberately the opposite of what the pivot suggests. With an
		// identity pivot it is false: the old versions must answer true, worked out from the
		// pivot, and the current version false, read from the record.
		node->SetPivotDefault(!identity);
		if (!identity)
			node->SetPivoteTransform(Translation(1, 0, 0));
		for (const unsigned int version : {10300u, 10413u})
		{
			std::unique_ptr<CVornicTransformNode> read(Read(Write(node, version), version));
			EXPECT_EQ(read->IsPivotDefault(), identity) << version;
		}
		std::unique_ptr<CVornicTransformNode> current(Read(Write(node)));
		EXPECT_EQ(current->IsPivotDefault(), !identity);
	}
}

TEST_F(SceneNodeRecords, FlagAndHelperGatesOpenAtTheirVersions)
{
	// Written at 10200, the record ends with the two geometry flags, the behaviours count and the
	// helpers count (10 bytes). A 10031 file holds them all; a 10026 file lacks the first flag.
	CVornicTransformNode* node = Group();
	const std::vector<uint8_t> full = Write(node, 10200);
	for (const unsigned int version : {10031u, 10026u})
	{
		std::vector<uint8_t> bytes = full;
		// The tail is 1 + 1 + 4 + 4 = 10 bytes, so the first geometry flag sits ten bytes before
		// the end.
		if (version < 10031)
			bytes.erase(bytes.end() - 10);
		CVornicTransformNode read;
		// The file version changes with each round while the archive version stays at 10200, the
		// one the bytes were written with. Only the gates that look at the file version are tested
		// this way.
		OldFileRead file(version);
		MemoryArchive reader(true, bytes);
		reader.SetVersion(10200);
		ASSERT_TRUE(read.ReadFromArchive(&reader)) << version;
		EXPECT_EQ(reader.RemainingBytes(), 0u) << version;
	}
}

TEST_F(SceneNodeRecords, OldFilesKeepTheConstructorsFlags)
{
	// A record of a 10011 file ends after the pivot: no geometry flags, behaviours or helpers
	// (written at 10200, which holds none of the newer fields either).
	struct WithGeometry : CVornicSceneNode
	{
		WithGeometry() : CVornicSceneNode(true) {}
		enumEntityType EntityType() const override { return eEntityType_CAMERA; }
	};
	CVornicTransformNode* node = Group();
	// The written flags differ from those the reading class starts with, so any value taken from
	// the record would show.
	node->HideNonRenderableGeometry(false);
	// Measured before the helper is added, so that the later cut can be counted from a record
	// whose helpers count is its last field.
	const size_t withoutHelper = Write(node, 10200).size();
	node->AddNewHelper(CVornicPtr<CVornicBasicHelper>(new CVornicHelper3DPoint()));
	std::vector<uint8_t> bytes = Write(node, 10200);
	// Cut the helper record and the fields 10 to 13 (two bools, two counts).
	bytes.resize(withoutHelper - 10);

	WithGeometry read;
	{
		OldFileRead file(10011);
		MemoryArchive reader(true, bytes);
		reader.SetVersion(10200);
		ASSERT_TRUE(read.ReadFromArchive(&reader));
		EXPECT_EQ(reader.RemainingBytes(), 0u);
	}
	EXPECT_TRUE(read.HasNonRenderableGeometry());
	// This is the value the constructor sets for a node with geometry.
	EXPECT_FALSE(read.IsNonRenderableGeometryHidden());
	std::vector<CVornicHelper*> helpers;
	read.ListHelpers(helpers);
	EXPECT_TRUE(helpers.empty());

	// A record that breaks off fails.
	bytes.resize(bytes.size() / 2);
	CVornicTransformNode broken;
	MemoryArchive reader(true, bytes);
	EXPECT_FALSE(broken.ReadFromArchive(&reader));
}

TEST_F(SceneNodeRecords, MarkedNodesJoinTheContainersSets)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicTransformNode* searchable = Group();
	searchable->MetaData().SetValue(L"yes", L"ViewerSearchable", L"", L"0");
	searchable->MetaData().SetValue(L"yes", L"MRElement", L"", L"0");
	CVornicTransformNode* elsewhere = Group();
	// The same name under another category must not count: the match needs the empty category as
	// well.
	elsewhere->MetaData().SetValue(L"yes", L"ViewerSearchable", L"Other", L"0");

	// Membership in the sets comes from reading the record, so the node looked up is the one read
	// and not the one written.
	CVornicTransformNode* read = Read(Write(searchable));
	CVornicTransformNode* other = Read(Write(elsewhere));
	EXPECT_EQ(container->ViewerSearchableNodes().count(read), 1u);
	EXPECT_EQ(container->MRElementNodes().count(read), 1u);
	EXPECT_EQ(container->ViewerSearchableNodes().count(other), 0u);
	// A destroyed node leaves the sets.
	delete read;
	delete other;
	EXPECT_EQ(container->ViewerSearchableNodes().count(read), 0u);
	EXPECT_EQ(container->MRElementNodes().count(read), 0u);
}

TEST_F(SceneNodeRecords, SolidHintVersions)
{
	CVornicSolidHint hint;
	hint.m_attributes.m_point = CVornic3DVertex(1, 2, 3);
	hint.m_attributes.m_value1 = 7;
	hint.m_attributes.m_value2 = 8;
	hint.m_ids.push_back(Group()->ID());

	// 10301: matrix, point and the first number only.
	MemoryArchive writer(false);
	writer.SetVersion(10301);
	ASSERT_TRUE(hint.ArchiveReadWrite(writer));
	CVornicSolidHint read;
	// Marker values for the two fields a 10301 record does not hold. Reading has to leave them
	// alone, so -1 and the single default ID are expected back.
	read.m_attributes.m_value2 = -1;
	read.m_ids.push_back(CVornicID());
	MemoryArchive reader(true, writer.Bytes());
	reader.SetVersion(10301);
	ASSERT_TRUE(read.ArchiveReadWrite(reader));
	EXPECT_EQ(reader.RemainingBytes(), 0u);
	EXPECT_EQ(read.m_attributes.m_point, CVornic3DVertex(1, 2, 3));
	EXPECT_EQ(read.m_attributes.m_value1, 7);
	EXPECT_EQ(read.m_attributes.m_value2, -1);
	EXPECT_EQ(read.m_ids.size(), 1u);
	EXPECT_TRUE(read.m_ids[0].IsDefault());

	MemoryArchive old(false);
	old.SetVersion(10259);
	// Before 10260 the hint writes nothing and still reports success.
	ASSERT_TRUE(hint.ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());

	// In the node record: nothing before 10260, a presence flag from then on.
	CVornicTransformNode* node = Group();
	const size_t before = Write(node, 10259).size();
	// Without a hint, the presence flag costs one byte.
	EXPECT_EQ(Write(node, 10260).size(), before + 1);
	node->SolidHintSet(hint);
	// The hint is set now, but a 10259 record does not grow, as it has no place for it.
	EXPECT_EQ(Write(node, 10259).size(), before);
	EXPECT_GT(Write(node, 10260).size(), before + 1);
	// At 10312 the IDs are part of the hint, unlike at 10301 above, so they survive the round
	// trip.
	std::unique_ptr<CVornicTransformNode> back(Read(Write(node, 10312), 10312));
	CVornicSolidHint out;
	ASSERT_TRUE(back->SolidHintGet(out));
	EXPECT_EQ(out.m_ids, hint.m_ids);
}

} // namespace
} // namespace SceneNodeTest
