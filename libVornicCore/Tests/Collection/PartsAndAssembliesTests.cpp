/*
 * Builds small scene trees and checks how a document regroups them into parts and assemblies and
 * folds away nodes that add nothing. Each test calls SetPartsAndAssemblies, FixUnusedAssembly or
 * CleanUnusedTransformNodes on the document and then reads parents, names, matrices and deletion
 * flags back. A folded node is marked as deleted but stays readable, so raw pointers to it are
 * still used after the call. The first of these calls runs once per document, which matters for
 * tests that call it twice or link two documents.
 */
#include "CollectionFixture.h"

#include "VornicCamera.h"
#include "VornicDocumentInstance.h"

#include <gtest/gtest.h>

using namespace Vornic;
using VornicTest::DocumentTest;
using VornicTest::SameMatrix;

namespace
{

class PartsAndAssemblies : public DocumentTest
{
protected:
	void Run(CVornicDocument* doc = nullptr)
	{
		std::set<CVornicTransform*> none;
		(doc ? doc : m_doc)->SetPartsAndAssemblies(none);
	}
	static std::vector<CVornicSceneNode*> ChildrenOf(const CVornicSceneNode* node)
	{
		std::vector<CVornicSceneNode*> out;
		node->Children(out, false);
		return out;
	}
};

TEST_F(PartsAndAssemblies, RootObjectsGatherUnderOneNewPart)
{
	// Two plain root objects are needed here, because a lone one is folded back out of its new
	// parent, as the next test shows.
	CVornic3DObject* a = Object(Triangle());
	CVornic3DObject* b = Object(Triangle());
	// A parentless object that is an assembly already stays a root.
	CVornic3DObject* assembly = Object(Triangle());
	assembly->SetNodeTypeAssembly();
	// The camera has no parent either, but it is not a 3D object and so must not be gathered.
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	Run();
	// The call does not return the new part, so it is reached through one of the gathered objects.
	CVornicSceneNode* top = a->Parent(false);
	ASSERT_NE(top, nullptr);
	EXPECT_EQ(b->Parent(false), top);
	EXPECT_EQ(assembly->Parent(false), nullptr);
	EXPECT_TRUE(top->IsPart());
	EXPECT_FALSE(top->IsDeleted());
	EXPECT_EQ(camera->Parent(false), nullptr);

	// A second call on the same document changes nothing.
	CVornic3DObject* later = Object(Triangle());
	// The document keeps a flag that it has been processed, so an object created after the first
	// run stays at the root.
	Run();
	EXPECT_EQ(later->Parent(false), nullptr);
}

TEST_F(PartsAndAssemblies, SingleRootObjectIsFoldedBackWithTheNewNodesName)
{
	CVornic3DObject* only = Object(Triangle());
	Run();
	EXPECT_EQ(only->Parent(false), nullptr);
	EXPECT_FALSE(only->IsDeleted());
	const std::wstring name = only->Name().toStdWString();
	// rfind with start position 0 can only match at index 0, which makes this a prefix test.
	// Without a match it gives npos and the check fails.
	EXPECT_EQ(name.rfind(L"Assembly-", 0), 0u) << std::string(name.begin(), name.end());
}

TEST_F(PartsAndAssemblies, AutomaticRootIsFoldedIntoItsOnlyChild)
{
	CVornicTransformNode* r = Group();
	// The offset sits on the node that is going to vanish, so x = 5 has to turn up in the matrix
	// of its child.
	r->SetLocalMatrix(CVornicMatrix::CreateTranslation(5, 0, 0));
	CVornicTransformNode* g = Group(r);
	g->SetNodeTypePart();
	g->SetName(CVornicString(L"Wheel"));
	CVornic3DObject* o = Object(Triangle(), g);
	Run();
	EXPECT_TRUE(r->IsDeleted());
	EXPECT_EQ(g->Parent(false), nullptr);
	EXPECT_EQ(o->Parent(false), g);
	ASSERT_NE(g->LocalTransform(), nullptr);
	EXPECT_EQ(g->LocalTransform()->Matrix().M(0, 3), 5);
	EXPECT_TRUE(g->IsPart());
}

TEST_F(PartsAndAssemblies, FixUnusedAssemblyFoldsOnlyAutomaticNames)
{
	struct Case
	{
		const wchar_t* name;
		int children;
		bool removed;
	};
	// With one child the name decides: Bracket stays, while Assembly-7, Transform and -3 count as
	// automatic. With no child even Bracket goes, and with two children even Assembly-7 stays.
	const Case cases[] = {{L"Bracket", 1, false}, {L"Assembly-7", 1, true}, {L"Transform", 1, true}, {L"-3", 1, true},
		{L"Bracket", 0, true}, {L"Assembly-7", 2, false}};
	for (const Case& c : cases)
	{
		CVornicTransformNode* top = Group();
		CVornicTransformNode* node = Group(top);
		node->SetName(CVornicString(c.name));
		std::vector<CVornic3DObject*> kids;
		for (int i = 0; i < c.children; ++i)
			kids.push_back(Object(nullptr, node));
		m_doc->FixUnusedAssembly(node);
		EXPECT_EQ(node->IsDeleted(), c.removed) << c.children;
		// The only child has to move up to the parent of the removed node, or it would hang below
		// deleted content.
		if (c.removed && c.children == 1)
		{
			EXPECT_EQ(kids[0]->Parent(false), top);
		}
	}
	// A part is never touched.
	CVornicTransformNode* part = Group();
	// This node has no children, a case in which the table above expects removal, so it is the
	// part type that keeps it.
	part->SetNodeTypePart();
	m_doc->FixUnusedAssembly(part);
	EXPECT_FALSE(part->IsDeleted());
}

TEST_F(PartsAndAssemblies, FoldingComposesPlacements)
{
	// Moving and scaling do not commute, so the order is tested too: t * c takes the point (1, 1,
	// 1) to (3, 4, 5), while c * t would give (4, 6, 8).
	const CVornicMatrix t = CVornicMatrix::CreateTranslation(1, 2, 3);
	const CVornicMatrix c = CVornicMatrix::CreateScalling(2, 2, 2);
	for (bool sharedElsewhere : {false, true})
	{
		CVornicTransformNode* node = Group();
		node->SetLocalMatrix(t);
		CVornicTransformNode* child = Group(node);
		CVornicTransform* own = CVornicTransform::Create(m_doc);
		own->SetMatrix(c);
		child->SetLocalTransform(own);
		// The second group uses the same transform and would move along if the fold wrote into it.
		if (sharedElsewhere)
			Group()->SetLocalTransform(own);
		CVornicTransform* nodeTransform = node->LocalTransform();
		m_doc->FixUnusedAssembly(node);
		EXPECT_TRUE(node->IsDeleted());
		EXPECT_EQ(child->Parent(false), nullptr);
		EXPECT_TRUE(SameMatrix(child->LocalTransform()->Matrix(), t * c)) << sharedElsewhere;
		// A shared transform is replaced on the child by a new one holding t * c. An unshared one
		// is updated in place, and the transform of the folded node is left as identity.
		if (sharedElsewhere)
		{
			EXPECT_NE(child->LocalTransform(), own);
			EXPECT_TRUE(SameMatrix(own->Matrix(), c));
		}
		else
		{
			EXPECT_EQ(child->LocalTransform(), own);
			EXPECT_TRUE(nodeTransform->IsIdentity());
		}
	}
}

TEST_F(PartsAndAssemblies, CleanUpRemovesEmptyAndPassThroughNodes)
{
	// Only deleted content below.
	CVornicTransformNode* dead = Group();
	CVornic3DObject* gone = Object(Triangle(), dead);
	// The object still hangs below its group, so the group is empty only if deleted children are
	// not counted.
	gone->MarkAsDeleted(true);
	// A pass-through node with a shielded transform stays; without one it hands over.
	CVornicTransformNode* keepTop = Group();
	CVornicTransformNode* shielded = Group(keepTop);
	CVornicTransform* identity = CVornicTransform::Create(m_doc);
	shielded->SetLocalTransform(identity);
	CVornic3DObject* inShielded = Object(Triangle(), shielded);
	Object(Triangle(), keepTop);
	CVornicTransformNode* through = Group(keepTop);
	through->SetName(CVornicString(L"Hinge"));
	CVornic3DObject* inThrough = Object(Triangle(), through);

	// A node whose transform is in this set must survive, even with a single child and an identity
	// matrix.
	std::set<CVornicTransform*> used{identity};
	m_doc->CleanUnusedTransformNodes(used);
	EXPECT_TRUE(dead->IsDeleted());
	EXPECT_FALSE(shielded->IsDeleted());
	EXPECT_EQ(inShielded->Parent(false), shielded);
	EXPECT_TRUE(through->IsDeleted());
	EXPECT_EQ(inThrough->Parent(false), keepTop);
	EXPECT_TRUE(inThrough->Name() == CVornicString(L"Hinge"));
	EXPECT_FALSE(keepTop->IsDeleted());
}

TEST_F(PartsAndAssemblies, DocumentsPlacingEachOtherAreProcessedOnce)
{
	// The two documents refer to each other, m_doc through there and other through back. Following
	// definitions would never end if a document already handled were not recognised. The run
	// starts on m_doc alone, so the flag on other shows that it was reached through the instance.
	CVornicDocument* other = NewDocument();
	CVornicTransformNode* holder = Group();
	CVornicDocumentInstance* there = CVornicDocumentInstance::Create(m_doc);
	there->SetParent(holder);
	there->SetDefinitionDocument(other);
	CVornicDocumentInstance* back = CVornicDocumentInstance::Create(other);
	back->SetDefinitionDocument(m_doc);
	Object(Triangle(other), nullptr, other);
	Run();
	EXPECT_TRUE(m_doc->IsPartsAndAssembliesSet());
	EXPECT_TRUE(other->IsPartsAndAssembliesSet());
	EXPECT_TRUE(there->IsAssembly());
	EXPECT_TRUE(back->IsAssembly());
}

} // namespace
