/*
 * Checks the clause trees that pick scene nodes by name or attribute, from evaluation to
 * archiving. Leaf statements hold a property, a verb and operands; And and Or clauses join them
 * into a tree that frees its parts, so a test holds just the root in a unique_ptr or hands it to a
 * query. Nodes belong to the fixture's document and last until it is destroyed in TearDown. Many
 * expectations build on the steps before them, since attributes, deleted marks and parameter types
 * are changed between evaluations of the same clause.
 */
#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"

#include "VornicArchivableFactory.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMetaData.h"
#include "VornicSceneNodeQuery.h"
#include "VornicTransformNode.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vornic;
using VornicTest::MemoryArchive;
using Clause = CVornicSceneNodeQueryClause;

namespace
{

// The caller owns the returned clause until it is put into a unique_ptr, a parent clause or a
// query. Property and verb are not checked here, so tests can build unknown ones such as property
// 9 or the verb "equals".
Clause* Statement(int property, const wchar_t* verb, const wchar_t* value, const wchar_t* name = nullptr)
{
	auto* clause = new Clause();
	clause->clauseType = Clause::eClauseType_Statement;
	clause->leafProperty = property;
	clause->SetParameter(L"Verb", verb);
	clause->SetParameter(L"Value", value);
	// The "Name" key is left out altogether when no name is given. An attribute value statement
	// needs that key to be valid, while a name statement is valid without it.
	if (name != nullptr)
		clause->SetParameter(L"Name", name);
	return clause;
}

// The parts pass to the new clause, so the caller must not free them afterwards. An empty list
// gives a combination with no sub-clauses, and the type is taken as is, even one such as 7 that
// stands for no combination.
Clause* Combine(int type, std::initializer_list<Clause*> parts)
{
	auto* clause = new Clause();
	clause->clauseType = type;
	// EXPECT is used because ASSERT returns without a value and so compiles only in functions that
	// return void.
	for (Clause* part : parts)
		EXPECT_TRUE(clause->AddSubClause(part));
	return clause;
}

class SceneNodeQuery : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Runs before every test in the fixture, so the registration has to bear being repeated
		// within one process.
		registerCoreArchivable();
		m_doc = CVornicDocument::Create(true);
	}
	void TearDown() override
	{
		// The document goes first and the active pointer is cleared after it, so the next test
		// does not start with a destroyed document as the active one.
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	// The node is created in the fixture's document, so tests use the bare pointer and never
	// delete it.
	CVornicSceneNode* Node(const wchar_t* name)
	{
		CVornicSceneNode* node = CVornicTransformNode::Create(m_doc);
		node->SetName(name);
		return node;
	}
	CVornicDocument* m_doc = nullptr;
};

// A row reads as "nodeName verb value": the value is the operand stored in the clause and nodeName
// is the text it is held against.
struct NameCase
{
	const wchar_t* verb;
	const wchar_t* value;
	const wchar_t* nodeName;
	bool expected;
};

TEST_F(SceneNodeQuery, NameStatementsFollowTheVerbTable)
{
	// "is" and "contain" ignore case, and so does the verb itself, but "begins with" and "ends
	// with" compare exactly. Ordering verbs read a leading number, so "12abc" counts as 12 and
	// passes > 10, and leading blanks in "  9.5" do no harm. Both orderings are strict: 10 is
	// neither above nor below 10. "equals" is not a known verb, so it fails even on identical
	// text.
	const NameCase cases[] = {
		{L"is", L"chair", L"CHAIR", true},
		{L"IS", L"chair", L"Chair", true},
		{L"is not", L"chair", L"table", true},
		{L"is not", L"chair", L"Chair", false},
		{L"begins with", L"ch", L"Chair", false},
		{L"begins with", L"Ch", L"Chair", true},
		{L"ends with", L"air", L"Chair", true},
		{L"ends with", L"AIR", L"Chair", false},
		{L"contain", L"HAI", L"Chair", true},
		{L"does not contain", L"hai", L"Chair", false},
		{L"does not contain", L"xyz", L"Chair", true},
		{L">", L"10", L"12abc", true},
		{L">", L"10", L"abc", false},
		{L">", L"10", L"10", false},
		{L"<", L"10", L"10", false},
		{L"<", L"10", L"  9.5", true},
		{L"==", L"12", L"12.0", true},
		{L"==", L"12", L"12.000001", false},
		{L"equals", L"chair", L"chair", false},
		// An empty name fails every name statement.
		{L"is not", L"chair", L"", false},
		{L"does not contain", L"x", L"", false},
	};
	for (const NameCase& c : cases)
	{
		// The clause is freed at the end of each round, while the node made for the row stays in
		// the document until TearDown.
		std::unique_ptr<Clause> clause(Statement(Clause::eLeafProperty_Name, c.verb, c.value));
		EXPECT_EQ(clause->EvaluateStatment(Node(c.nodeName)), c.expected) << CVornicString(c.verb).toStdString() << " / "
																	  << CVornicString(c.nodeName).toStdString();
	}
}

TEST_F(SceneNodeQuery, CombinationsAndMissingNodes)
{
	CVornicSceneNode* chair = Node(L"Chair");
	std::unique_ptr<Clause> emptyAnd(Combine(Clause::eClauseType_And, {}));
	std::unique_ptr<Clause> emptyOr(Combine(Clause::eClauseType_Or, {}));
	// With no parts, And is true and Or is false, the neutral result of each. An empty And has no
	// statement to ask about the node, so even null gives true.
	EXPECT_TRUE(emptyAnd->EvaluateStatment(nullptr));
	EXPECT_FALSE(emptyOr->EvaluateStatment(chair));

	std::unique_ptr<Clause> both(Combine(Clause::eClauseType_And,
		{Statement(Clause::eLeafProperty_Name, L"begins with", L"Ch"), Statement(Clause::eLeafProperty_Name, L"ends with", L"x")}));
	std::unique_ptr<Clause> either(Combine(Clause::eClauseType_Or,
		{Statement(Clause::eLeafProperty_Name, L"begins with", L"x"), Statement(Clause::eLeafProperty_Name, L"ends with", L"air")}));
	// The deciding part stands second in both trees. "Chair" begins with "Ch" but does not end
	// with "x", so And fails; it does not begin with "x" but ends with "air", so Or holds. Looking
	// at the first part alone would give the opposite answers.
	EXPECT_FALSE(both->EvaluateStatment(chair));
	EXPECT_TRUE(either->EvaluateStatment(chair));

	// Statements on a null or deleted node are false whatever the verb.
	std::unique_ptr<Clause> isNot(Statement(Clause::eLeafProperty_Name, L"is not", L"table"));
	// This true result is the baseline: the two false results that follow then come from the
	// missing and the deleted node, not from the name.
	EXPECT_TRUE(isNot->EvaluateStatment(chair));
	EXPECT_FALSE(isNot->EvaluateStatment(nullptr));
	chair->MarkAsDeleted(true);
	EXPECT_FALSE(isNot->EvaluateStatment(chair));
	// The deleted mark is tested by statements, not by combinations, so an empty And still accepts
	// the deleted node.
	EXPECT_TRUE(emptyAnd->EvaluateStatment(chair));

	// An unknown clause type evaluates to false, is invalid and has an empty description, rather
	// than falling back to And or Or.
	std::unique_ptr<Clause> odd(Combine(7, {}));
	EXPECT_FALSE(odd->EvaluateStatment(Node(L"a")));
	EXPECT_FALSE(odd->IsValid());
	EXPECT_EQ(odd->GenerateDescription(), CVornicString());

	// A tree cannot take itself or an ancestor as a sub-clause.
	Clause* inner = both->SubClauses()[0];
	// Since a parent frees its sub-clauses, an accepted cycle would make the tree free itself
	// twice and every walk over it endless. A refused clause stays with its caller: the root still
	// belongs to its unique_ptr here.
	EXPECT_FALSE(both->AddSubClause(both.get()));
	EXPECT_FALSE(inner->AddSubClause(both.get()));
	EXPECT_FALSE(both->AddSubClause(nullptr));
}

TEST_F(SceneNodeQuery, AttributeStatements)
{
	CVornicSceneNode* node = Node(L"part");
	// This points at the node's own metadata, so values pushed through it show up in later
	// evaluations of the same node.
	CVornicMetaData* metaData = &node->MetaData();
	std::unique_ptr<Clause> hasColor(Statement(Clause::eLeafProperty_AttributeName, L"contain", L"col"));
	std::unique_ptr<Clause> heavy(Statement(Clause::eLeafProperty_AttributeValue, L">", L"10", L"Weight"));
	EXPECT_FALSE(hasColor->EvaluateStatment(node));
	EXPECT_FALSE(heavy->EvaluateStatment(node));

	metaData->PushValue(L"red", L"Color", L"A", L"string");
	// The order of these two pushes matters: 5 comes first in category A, so the statement sees 5
	// > 10 and fails, although 50 would pass.
	metaData->PushValue(L"5", L"Weight", L"A", L"number");
	metaData->PushValue(L"50", L"Weight", L"A", L"number");
	EXPECT_TRUE(hasColor->EvaluateStatment(node));
	// Only the first value under the name in a category counts.
	EXPECT_FALSE(heavy->EvaluateStatment(node));
	// Categories are looked at separately: the first "Weight" in B is 12, and one category that
	// passes is enough.
	metaData->PushValue(L"12", L"Weight", L"B", L"number");
	EXPECT_TRUE(heavy->EvaluateStatment(node));
	// The attribute's name is matched exactly, so "weight" does not find "Weight", unlike the
	// "contain" test above, where "col" matches "Color".
	std::unique_ptr<Clause> caseSensitiveName(Statement(Clause::eLeafProperty_AttributeValue, L">", L"10", L"weight"));
	EXPECT_FALSE(caseSensitiveName->EvaluateStatment(node));
}

TEST_F(SceneNodeQuery, DescriptionsValidityAndParameters)
{
	std::unique_ptr<Clause> tree(Combine(Clause::eClauseType_And,
		{Statement(Clause::eLeafProperty_Name, L"is", L"chair"), Statement(Clause::eLeafProperty_AttributeName, L"contain", L"col"),
			Combine(Clause::eClauseType_Or,
				{Statement(Clause::eLeafProperty_AttributeValue, L"<", L"3", L"Legs"), Statement(Clause::eLeafProperty_Name, L"is", L"x")})}));
	// The layouts differ: And puts its word at the start of the next line, while Or puts it on a
	// line of its own and begins the next part with a space. Each part gets its own parentheses,
	// so the nested Or is wrapped twice.
	EXPECT_EQ(tree->GenerateDescription(),
		CVornicString(L"(Name is \"chair\")\nAND (Has an attribute that contain \"col\")\nAND "
					  L"((has attribute \"Legs\" and its value < \"3\")\nOR\n (Name is \"x\"))"));
	EXPECT_TRUE(tree->IsValid());
	EXPECT_EQ(std::unique_ptr<Clause>(Combine(Clause::eClauseType_Or, {}))->GenerateDescription(), CVornicString());

	// An unknown verb is valid when the operands are there; a missing operand is not, and
	// reading it leaves the key in the map.
	std::unique_ptr<Clause> unknown(Statement(Clause::eLeafProperty_Name, L"equals", L"x"));
	EXPECT_TRUE(unknown->IsLeafNodeValid());
	auto* noName = new Clause();
	noName->leafProperty = Clause::eLeafProperty_AttributeValue;
	noName->SetParameter(L"Verb", L"is");
	noName->SetParameter(L"Value", L"x");
	EXPECT_FALSE(noName->IsLeafNodeValid());
	EXPECT_EQ(noName->GetParameters().count(L"Name"), 1u);
	// The tree owns noName from here on. One invalid sub-clause makes the whole tree invalid,
	// whatever the others are.
	tree->AddSubClause(noName);
	EXPECT_FALSE(tree->IsValid());
	std::unique_ptr<Clause> badProperty(Statement(9, L"is", L"x"));
	EXPECT_FALSE(badProperty->IsLeafNodeValid());
	EXPECT_EQ(badProperty->GenerateLeafNodeDescription(), CVornicString());

	// Copies are deep.
	std::unique_ptr<Clause> copy(new Clause(*tree));
	// ASSERT stops the test here, because the next lines index the first sub-clause.
	ASSERT_EQ(copy->SubClauses().size(), tree->SubClauses().size());
	EXPECT_NE(copy->SubClauses()[0], tree->SubClauses()[0]);
	// The source is freed before the copy is used, so a sub-clause shared between the two would
	// now dangle.
	tree.reset();
	EXPECT_TRUE(copy->SubClauses()[0]->IsLeafNodeValid());
}

TEST_F(SceneNodeQuery, FixWrongTypeFollowsTheVerb)
{
	std::unique_ptr<Clause> clause(Statement(Clause::eLeafProperty_AttributeValue, L"<", L"3", L"Legs"));
	// GetParameter gives access to the stored pair of value and type, so this plants a wrong type
	// directly in the clause. The verb "<" calls for "number", and "contain" for "string".
	clause->GetParameter(L"Value").second = L"string";
	clause->FixWrongType();
	EXPECT_EQ(clause->GetParameter(L"Value").second, CVornicString(L"number"));
	clause->SetParameter(L"Verb", L"contain");
	clause->FixWrongType();
	EXPECT_EQ(clause->GetParameter(L"Value").second, CVornicString(L"string"));

	// Without a "Verb" key nothing is added.
	Clause bare;
	// Reading a missing key adds it to the map, so FixWrongType has to look for "Verb" without
	// reading it, or the map would not stay empty.
	bare.leafProperty = Clause::eLeafProperty_AttributeValue;
	bare.FixWrongType();
	EXPECT_TRUE(bare.GetParameters().empty());
}

TEST_F(SceneNodeQuery, ArchiveRoundTrip)
{
	CVornicSceneNodeQuery* query = CVornicSceneNodeQuery::Create(m_doc);
	EXPECT_EQ(query->EntityType(), 0x20000000);
	EXPECT_EQ(query->EntityTypeName(), CVornicString(L"UnKnown"));
	// The bare pointer stays usable after the query takes the tree, since the query keeps this
	// very clause and does not copy it.
	Clause* legs = Statement(Clause::eLeafProperty_AttributeValue, L"<", L"3", L"Legs");
	legs->GetParameter(L"Value").second = L"string";
	query->SetRootClause(Combine(Clause::eClauseType_Or, {Statement(Clause::eLeafProperty_Name, L"is", L"chair"), legs}));
	query->SetName(L"seats");

	MemoryArchive writer(false);
	ASSERT_TRUE(query->ArchiveReadWrite(writer));
	// Writing repairs the type in the live clause as well as in the bytes, so saving a query
	// changes it.
	EXPECT_EQ(legs->GetParameter(L"Value").second, CVornicString(L"number"));

	CVornicSceneNodeQuery* read = CVornicSceneNodeQuery::Create(m_doc);
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read->ArchiveReadWrite(reader));
	// No bytes left over means the reader took exactly what the writer produced.
	EXPECT_EQ(reader.RemainingBytes(), 0u);
	ASSERT_NE(read->GetRootClause(), nullptr);
	EXPECT_EQ(read->Name(), CVornicString(L"seats"));
	EXPECT_EQ(read->GetRootClause()->GenerateDescription(), query->GetRootClause()->GenerateDescription());
	EXPECT_EQ(read->GetRootClause()->SubClauses()[1]->GetParameter(L"Value").second, CVornicString(L"number"));
	CVornicSceneNodeQuery copy(*read);
	ASSERT_NE(copy.GetRootClause(), nullptr);
	EXPECT_NE(copy.GetRootClause(), read->GetRootClause());
	EXPECT_EQ(copy.GetRootClause()->GenerateDescription(), read->GetRootClause()->GenerateDescription());

	// Every truncation fails cleanly.
	for (size_t n = 0; n < writer.Bytes().size(); ++n)
	{
		// The loop ends one byte short of the full record, so every length tried must fail. The
		// query being read is new each time, and no state carries over from a shorter cut.
		std::vector<uint8_t> cut(writer.Bytes().begin(), writer.Bytes().begin() + static_cast<long>(n));
		MemoryArchive partial(true, cut);
		CVornicSceneNodeQuery scratch;
		EXPECT_FALSE(scratch.ArchiveReadWrite(partial)) << n;
	}

	// Without a root, the flag is false and a reader keeps its own root.
	CVornicSceneNodeQuery empty;
	MemoryArchive emptyWriter(false);
	ASSERT_TRUE(empty.ArchiveReadWrite(emptyWriter));
	MemoryArchive emptyReader(true, emptyWriter.Bytes());
	ASSERT_TRUE(read->ArchiveReadWrite(emptyReader));
	EXPECT_NE(read->GetRootClause(), nullptr);
}

TEST_F(SceneNodeQuery, OldVersionsAndDeepTrees)
{
	CVornicSceneNodeQuery query;
	query.SetRootClause(Statement(Clause::eLeafProperty_Name, L"is", L"x"));
	MemoryArchive old(false);
	// At this version both the query and a clause report success but write nothing.
	old.SetVersion(12520);
	EXPECT_TRUE(query.ArchiveReadWrite(old));
	EXPECT_TRUE(query.GetRootClause()->ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());

	// Chains of nested clauses: a modest one round-trips, one deeper than archives accept is
	// refused, and walks stop at their own bound.
	auto chain = [](int levels) {
		// The count includes the top, so 8 levels are one root and seven nested clauses. The last
		// one is an And without parts.
		auto* top = new Clause();
		top->clauseType = Clause::eClauseType_And;
		Clause* last = top;
		for (int i = 1; i < levels; ++i)
		{
			auto* next = new Clause();
			next->clauseType = Clause::eClauseType_And;
			last->AddSubClause(next);
			last = next;
		}
		return top;
	};
	query.SetRootClause(chain(8));
	MemoryArchive modest(false);
	ASSERT_TRUE(query.ArchiveReadWrite(modest));
	CVornicSceneNodeQuery modestRead;
	MemoryArchive modestReader(true, modest.Bytes());
	ASSERT_TRUE(modestRead.ArchiveReadWrite(modestReader));
	int depth = 0;
	// Follows the first sub-clause down to the one that has none, counting clauses on the way.
	for (const Clause* c = modestRead.GetRootClause(); c != nullptr; c = c->SubClauses().empty() ? nullptr : c->SubClauses()[0])
		++depth;
	EXPECT_EQ(depth, 8);

	query.SetRootClause(chain(100));
	MemoryArchive deep(false);
	EXPECT_FALSE(query.ArchiveReadWrite(deep));
	// The innermost And is empty and so true, and a full walk would pass that up to the root. The
	// false result shows that the walk gave up at its bound.
	EXPECT_FALSE(query.GetRootClause()->EvaluateStatment(nullptr));
	EXPECT_FALSE(query.GetRootClause()->IsValid());
}

} // namespace
