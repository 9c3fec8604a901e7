#include "../SceneNodes/SceneNodeFixture.h"
#include "../VornicTestPrinting.h"

#include "VornicDecal.h"
#include "VornicTexture.h"
#include "VornicTextureCoordinatesTable.h"

using namespace Vornic;
using SceneNodeTest::SameMatrix;
using SceneNodeTest::Translation;

namespace
{

class Decals : public SceneNodeTest::SceneNodes
{
protected:
	CVornic3DObject* Box(CVornicSceneNode* parent = nullptr)
	{
		auto* object = CVornic3DObject::Create(m_doc);
		object->SetGeometry(CVornicGeometry::CreateBox(m_doc));
		if (parent != nullptr)
			object->SetParent(parent);
		return object;
	}
	static std::vector<CVornic3DObject*> Users(const CVornicDecal* decal)
	{
		std::vector<CVornic3DObject*> users;
		decal->List3DObjectsReferencingThisDecal(users);
		return users;
	}
};

// The decal entity's members: "Name", the texture's, then the mask texture's under one name.
TEST_F(Decals, DataMembersListTheTexturesWithTheMaskUnderOneName)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	ASSERT_EQ(CVornicTexture().DataMembersCount(), 5);
	EXPECT_EQ(decal->DataMembersCount(), 11);
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	EXPECT_NE(decal->DataMember(0, &type, &name, false), nullptr);
	EXPECT_EQ(name, CVornicString(L"Name"));
	EXPECT_NE(decal->DataMember(1, &type, &name, false), nullptr);
	EXPECT_EQ(name, CVornicString(L"Filename"));
	EXPECT_NE(decal->DataMember(7, &type, &name, false), nullptr);
	EXPECT_EQ(name, CVornicString(L"Mask File"));
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_Double);
	EXPECT_EQ(decal->DataMember(11, &type, &name, false), nullptr);
}

// An object that moves to another decal takes every user out of the decal it leaves, not only itself;
// setting the decal it has already changes no user.
TEST_F(Decals, MovingToAnotherDecalTakesEveryUserOutOfTheOldOne)
{
	CVornicDecal* old = CVornicDecal::Create(m_doc);
	CVornic3DObject* a = Box();
	CVornic3DObject* b = Box();
	a->SetDecal(old);
	b->SetDecal(old);
	a->SetDecal(old, 0);
	EXPECT_EQ(Users(old), (std::vector<CVornic3DObject*>{a, b}));

	CVornicDecal* other = CVornicDecal::Create(m_doc);
	a->SetDecal(other);
	EXPECT_TRUE(Users(old).empty());
	EXPECT_EQ(Users(other), std::vector<CVornic3DObject*>{a});
	EXPECT_EQ(b->Decal(0), old);
}

// The decal ID an object stores is not marked live, so deleting the object does not delete the
// decal with it (the object's own decal placement and coordinates do go).
TEST_F(Decals, DeletingTheUserOfANewlySetDecalLeavesTheDecal)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	CVornic3DObject* object = Box();
	object->SetDecal(decal);
	CVornicTransform* placement = object->DecalTransform(decal);
	ASSERT_NE(placement, nullptr);
	object->MarkAsDeleted(true);
	EXPECT_FALSE(decal->IsDeleted());
	EXPECT_TRUE(placement->IsDeleted());
	object->MarkAsDeleted(false);
	EXPECT_FALSE(decal->IsDeleted());
	EXPECT_FALSE(placement->IsDeleted());
}

// A direct copy shares the source's decal placement and coordinates as live references: deleting
// the source leaves them to the copy, and deleting the copy as well then deletes them.
TEST_F(Decals, DirectCopySharesTheDecalPlacementAsALiveReference)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	CVornic3DObject* source = Box();
	source->SetDecal(decal);
	CVornic3DObject* copy = source->CreateDirectCopy(m_doc, false);
	CVornicTransform* placement = copy->DecalTransform(decal);
	CVornicTextureCoordinatesTable* coordinates = copy->DecalTextureCoordinatesTable(decal);
	ASSERT_NE(placement, nullptr);
	EXPECT_EQ(placement, source->DecalTransform(decal));
	EXPECT_EQ(coordinates, source->DecalTextureCoordinatesTable(decal));

	source->MarkAsDeleted(true);
	EXPECT_FALSE(placement->IsDeleted());
	EXPECT_FALSE(coordinates->IsDeleted());
	copy->MarkAsDeleted(true);
	EXPECT_TRUE(placement->IsDeleted());
	EXPECT_TRUE(coordinates->IsDeleted());
}

TEST_F(Decals, ReferenceObjectPassesOnWithoutChangingTheModification)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	CVornic3DObject* first = Box();
	first->SetLocalMatrix(Translation(1, 0, 0));
	CVornic3DObject* second = Box();
	second->SetLocalMatrix(Translation(0, 5, 0));
	decal->Add3DObjectToObjectsReferencingThisTable(nullptr);
	decal->Add3DObjectToObjectsReferencingThisTable(first);
	decal->Add3DObjectToObjectsReferencingThisTable(second);
	EXPECT_EQ(decal->ReferenceObject().Entity(), first);
	EXPECT_TRUE(SameMatrix(decal->ReferenceMatrix(), Translation(1, 0, 0)));

	// The reference moves; the modification is that movement.
	first->SetLocalMatrix(Translation(1, 0, 2) * CVornicMatrix::CreateRotaionAroundZ(0.5));
	const CVornicMatrix moved = decal->ComputeReference3DObjectModificationMatrix(false);
	const CVornicMatrix framed = decal->ComputeReference3DObjectModificationMatrix(true);
	EXPECT_FALSE(moved.IsIdentity());
	EXPECT_TRUE(SameMatrix(framed, Translation(1, 0, 0) * moved * Translation(-1, 0, 0)));

	// Removing an object that is not a user changes nothing.
	decal->Remove3DObjectFromObjectsReferencingThisDecal(Box());
	EXPECT_EQ(decal->ReferenceObject().Entity(), first);

	decal->Remove3DObjectFromObjectsReferencingThisDecal(first);
	EXPECT_EQ(decal->ReferenceObject().Entity(), second);
	EXPECT_TRUE(SameMatrix(decal->ComputeReference3DObjectModificationMatrix(false), moved));

	// The last user leaves: the reference stays as it was.
	decal->Remove3DObjectFromObjectsReferencingThisDecal(second);
	EXPECT_EQ(decal->ReferenceObject().Entity(), second);
	std::vector<CVornic3DObject*> users;
	decal->List3DObjectsReferencingThisDecal(users);
	EXPECT_TRUE(users.empty());
}

TEST_F(Decals, BoundingBoxFollowsTheUsersBackToThePlacementAndTheLocalTransform)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	EXPECT_FALSE(decal->BoundingBox(false, false).IsValid());
	CVornic3DObject* box = Box();
	const CVornicBoundingBox own = box->BoundingBox(false, 0);
	decal->Add3DObjectToObjectsReferencingThisTable(box);
	// A reference that moved later is brought back to where it was when it got the decal.
	box->SetLocalMatrix(Translation(10, 0, 0));
	CVornicBoundingBox bounds = decal->BoundingBox(false, false);
	ASSERT_TRUE(bounds.IsValid());
	EXPECT_NEAR(bounds.Min().X(), own.Min().X(), 1e-9);
	EXPECT_NEAR(bounds.Max().Y(), own.Max().Y(), 1e-9);

	decal->SetLocalTransform(Translation(0, 0, 3));
	bounds = decal->BoundingBox(true, false);
	EXPECT_NEAR(bounds.Min().Z(), own.Min().Z() + 3, 1e-9);
}

TEST_F(Decals, DecalRecordRoundTripsAndRefusesShortInput)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	CVornic3DObject* a = Box();
	CVornic3DObject* b = Box();
	decal->Add3DObjectToObjectsReferencingThisTable(a);
	decal->Add3DObjectToObjectsReferencingThisTable(b);
	decal->SetAspectRatio(2.5);
	decal->SetLocalTransform(Translation(1, 2, 3));
	decal->SetProjectionPlane({0, 1, 0}, {0, 0, 1});
	CVornicTexture texture;
	texture.SetFilename(CVornicString(L"sticker.png"), false);
	decal->SetTexture(texture);

	VornicTest::MemoryArchive out(false);
	ASSERT_TRUE(decal->WriteIntoArchive(&out));
	CVornicDecal* read = CVornicDecal::Create(m_doc);
	VornicTest::MemoryArchive in(true, out.Bytes());
	ASSERT_TRUE(read->ReadFromArchive(&in));
	EXPECT_EQ(in.RemainingBytes(), 0u);
	EXPECT_EQ(read->AspectRatio(), 2.5);
	EXPECT_TRUE(SameMatrix(read->LocalTransform(), Translation(1, 2, 3)));
	EXPECT_EQ(read->UpVector(), CVornic3DVertex(0, 1, 0));
	EXPECT_EQ(read->RightVector(), CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(read->ReferenceObject().Entity(), a);
	EXPECT_EQ(read->Texture().Filename(), CVornicString(L"sticker.png"));
	std::vector<CVornic3DObject*> users;
	read->List3DObjectsReferencingThisDecal(users);
	EXPECT_EQ(users, (std::vector<CVornic3DObject*>{a, b}));

	std::vector<uint8_t> cut = out.Bytes();
	cut.resize(cut.size() - 3);
	VornicTest::MemoryArchive shortInput(true, cut);
	EXPECT_FALSE(CVornicDecal::Create(m_doc)->ReadFromArchive(&shortInput));
}

TEST_F(Decals, CopiesKeepTheImageButNotTheUsers)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	decal->SetName(CVornicString(L"Logo"));
	decal->SetAspectRatio(3.0);
	decal->Add3DObjectToObjectsReferencingThisTable(Box());
	CVornicDecal* copy = decal->CreateCopy(m_doc);
	EXPECT_EQ(copy->Name(), CVornicString(L"Logo"));
	EXPECT_EQ(copy->AspectRatio(), 3.0);
	std::vector<CVornic3DObject*> users;
	copy->List3DObjectsReferencingThisDecal(users);
	EXPECT_TRUE(users.empty());
	EXPECT_EQ(copy->ReferenceObject().Index(), 0u);

	// Restoring takes names and textures only.
	CVornicDecal* other = CVornicDecal::Create(m_doc);
	other->SetName(CVornicString(L"Other"));
	other->SetAspectRatio(9.0);
	decal->RestoreFromCopy(other);
	EXPECT_EQ(decal->Name(), CVornicString(L"Other"));
	EXPECT_EQ(decal->AspectRatio(), 3.0);
}

} // namespace
