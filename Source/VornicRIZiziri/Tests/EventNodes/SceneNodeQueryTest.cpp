// Scene-node queries: the clause language over a node's name and attributes, and the match set that
// follows attribute changes and deletions and tells its subscribers.
#include "EventNodesWorld.h"
#include "ScopedSetting.h"

#include <string>
#include <vector>

using namespace VornicEventNodeTests;

namespace
{
	using EQ = EQueryClauseQueryType::Type;

	// The four clause parts go to Leaf in this order, and bMatches is what the clause must answer
	// for the Door node once its value types are fixed.
	struct FLeafCase
	{
		const char* What;
		int32 QueryType;
		const TCHAR* Verb;
		FVariant Value;
		// Null in the rows that test a name or the mere presence of an attribute; the
		// attribute-value rows name the attribute to read here.
		const TCHAR* AttributeName;
		bool bMatches;
	};

	// What each leaf is tested on: node "Door_Left", attributes Size=12 (no category),
	// Temperature=hot and Weight=1.0 (category "Physics"), Count=2.0, Label=2.
	class FClauses : public FEventNodesTest
	{
	protected:
		void SetUp() override
		{
			FEventNodesTest::SetUp();
			Door = Spawn(TEXT("Door_Left"));
			Door->SetNodeAttribute(TEXT("Size"), TEXT("12"));
			Door->SetNodeAttributeInCategory(TEXT("Physics"), TEXT("Temperature"), TEXT("hot"));
			Door->SetNodeAttributeInCategory(TEXT("Physics"), TEXT("Weight"), TEXT("1.0"));
			// Count and Label hold the same number in two spellings, so a numeric verb could not
			// tell them apart but a text verb can: the number 2 is spelled "2.0" when fixed to
			// text, which equals Count and differs from Label.
			Door->SetNodeAttribute(TEXT("Count"), TEXT("2.0"));
			Door->SetNodeAttribute(TEXT("Label"), TEXT("2"));
		}
		AVornicTransformNode* Door = nullptr;
	};
}

TEST_F(FClauses, LeavesCompareNamesAndAttributesAsTheirVerbSays)
{
	// Numeric verbs read the stored text as a number: "12" > 9 holds, although as text "12" would
	// sort before "9", and "1.0" == 1 holds although the spellings differ. "Door_Left" reads as 0,
	// so it is below 0.5. An empty value fails even under "does not contain", so an invalid clause
	// is refused and not merely compared.
	const FLeafCase Cases[] = {
		{"name contains, ignoring case", EQ::Name, TEXT("contain"), Str(TEXT("door")), nullptr, true},
		{"name is, ignoring case", EQ::Name, TEXT("is"), Str(TEXT("DOOR_LEFT")), nullptr, true},
		{"name is not", EQ::Name, TEXT("is not"), Str(TEXT("door_left")), nullptr, false},
		{"name begins with", EQ::Name, TEXT("begins with"), Str(TEXT("door_")), nullptr, true},
		{"name ends with", EQ::Name, TEXT("ends with"), Str(TEXT("left")), nullptr, true},
		{"name does not contain", EQ::Name, TEXT("does not contain"), Str(TEXT("window")), nullptr, true},
		{"a name that is no number compares as 0", EQ::Name, TEXT("<"), FVariant(0.5f), nullptr, true},
		{"attribute name begins with, any category", EQ::AttributeName, TEXT("begins with"), Str(TEXT("Temp")), nullptr, true},
		{"attribute name absent", EQ::AttributeName, TEXT("is"), Str(TEXT("Colour")), nullptr, false},
		{"text 12 is greater than 9", EQ::AttributeValue, TEXT(">"), FVariant(9.0f), TEXT("Size"), true},
		{"text 12 is not less than 9", EQ::AttributeValue, TEXT("<"), FVariant(9.0f), TEXT("Size"), false},
		{"== 1 matches the text 1.0 in a category", EQ::AttributeValue, TEXT("=="), FVariant(1.0f), TEXT("Weight"), true},
		{"a numeric verb with a text value is fixed to a number", EQ::AttributeValue, TEXT("=="), Str(TEXT("12")), TEXT("Size"), true},
		{"the number 2 with a text verb becomes 2.0: matches 2.0", EQ::AttributeValue, TEXT("is"), FVariant(2.0f), TEXT("Count"), true},
		{"... and not 2", EQ::AttributeValue, TEXT("is"), FVariant(2.0f), TEXT("Label"), false},
		{"attribute value of a missing attribute", EQ::AttributeValue, TEXT("is"), Str(TEXT("x")), TEXT("Missing"), false},
		{"an unknown verb never matches", EQ::Name, TEXT("resembles"), Str(TEXT("Door_Left")), nullptr, false},
		{"an empty text value is invalid", EQ::Name, TEXT("does not contain"), Str(TEXT("")), nullptr, false},
		{"a leaf without a query type", EQ::None, TEXT("is"), Str(TEXT("Door_Left")), nullptr, false},
	};
	for (const FLeafCase& Case : Cases)
	{
		// As a traversal does: the value types are fixed first.
		const TSharedPtr<FSceneNodeQueryClause> Clause = Leaf(Case.QueryType, Case.Verb, Case.Value, Case.AttributeName);
		// Changes the clause in place, so it has to come before the evaluation: the text "12"
		// under "==" turns into a number, and the number 2 under "is" turns into the text "2.0".
		Clause->FixWrongType();
		EXPECT_EQ(Clause->EvaluateStatment(Door), Case.bMatches) << Case.What;
	}
}

TEST_F(FClauses, CombinationsAndTheirValidity)
{
	// With Door_Left as the node, "door" and "left" give a matching leaf, "right" and "window" a
	// failing one.
	const auto Named = [](const TCHAR* Value) { return Leaf(EQ::Name, TEXT("contain"), Str(Value)); };
	// An attribute-value leaf without "Name" is incomplete.
	const auto Broken = [] { return Leaf(EQ::AttributeValue, TEXT("is"), Str(TEXT("hot"))); };
	struct FCase
	{
		const char* What;
		TSharedPtr<FSceneNodeQueryClause> Clause;
		bool bMatches;
	};
	// The empty And is true and the empty Or false, as neither has a child to decide otherwise. An
	// invalid child is more than a false one: next to the matching "door" leaf a false child would
	// leave the Or true, but the incomplete leaf makes the whole Or false.
	const FCase Cases[] = {
		{"an And without children matches every node", Combine(EQueryClauseNodeType::And, {}), true},
		{"an Or without children matches none", Combine(EQueryClauseNodeType::Or, {}), false},
		{"And of two matching leaves", Combine(EQueryClauseNodeType::And, {Named(TEXT("door")), Named(TEXT("left"))}), true},
		{"And with one failing leaf", Combine(EQueryClauseNodeType::And, {Named(TEXT("door")), Named(TEXT("right"))}), false},
		{"Or with one matching leaf", Combine(EQueryClauseNodeType::Or, {Named(TEXT("window")), Named(TEXT("left"))}), true},
		{"an incomplete leaf makes its Or invalid", Combine(EQueryClauseNodeType::Or, {Named(TEXT("door")), Broken()}), false},
		{"an unknown node type", Combine(7, {Named(TEXT("door"))}), false},
	};
	for (const FCase& Case : Cases)
	{
		// No type fixing is needed here, as the leaves all pair a text verb with a text value.
		EXPECT_EQ(Case.Clause->EvaluateStatment(Door), Case.bMatches) << Case.What;
	}
	// The same empty And matches Door above, so a null node has to be refused before the children
	// are considered.
	EXPECT_FALSE(Combine(EQueryClauseNodeType::And, {}).Get()->EvaluateStatment(nullptr));
	EXPECT_EQ(FSceneNodeQueryClause::EnumToVerb(QueryVerbType::BeginsWith), TEXT("begins with"));
	// A number that stands for no verb gives empty text.
	EXPECT_EQ(FSceneNodeQueryClause::EnumToVerb(uint8(12)), TEXT(""));
	EXPECT_EQ(FSceneNodeQueryClause::VerbToEnum(TEXT("DOES NOT CONTAIN")), QueryVerbType::DoesNotContain);
}

// A clause tree is evaluated down to its depth: a matching leaf below it leaves the tree false.
TEST_F(FClauses, ATreeDeeperThanItsDepthIsFalse)
{
	// Wraps one matching leaf in Levels nested And clauses, so the leaf lies Levels steps below
	// the root. The leaf matches Door, so a false result can only come from the depth.
	const auto Chain = [](int32 Levels) {
		TSharedPtr<FSceneNodeQueryClause> Clause = Leaf(EQ::Name, TEXT("contain"), Str(TEXT("door")));
		for (int32 Level = 0; Level < Levels; ++Level)
		{
			Clause = Combine(EQueryClauseNodeType::And, {Clause});
		}
		return Clause;
	};
	EXPECT_TRUE(Chain(64)->EvaluateStatment(Door));
	// The leaf is reached through 64 And clauses but not through 65, so the limit counts the steps
	// from the root down to the leaf.
	EXPECT_FALSE(Chain(65)->EvaluateStatment(Door));
	// Has to be a named local: a temporary would be destroyed on this line, before the chains
	// below are evaluated. With the setting at 4, a chain of 4 still matches and one of 5 does
	// not.
	const VornicTest::ScopedSetting Depth(TEXT("VornicDocuments"), TEXT("MaxClauseDepth"), TEXT("4"));
	EXPECT_TRUE(Chain(4)->EvaluateStatment(Door));
	EXPECT_FALSE(Chain(5)->EvaluateStatment(Door));
}

namespace
{
	// The notifications of a query in order: "+Name", "-Name", "xName" (deleting).
	struct FNotices
	{
		// The lambdas hold this, so the object must stay where it was built and be alive for any
		// notice the query sends.
		explicit FNotices(FVornicSceneNodeQuery& Query)
		{
			Query.NodeAdded.AddLambda([this](AVornicTransformNode* Node) { Log.push_back("+" + Name(Node)); });
			Query.NodeRemoved.AddLambda([this](AVornicTransformNode* Node) { Log.push_back("-" + Name(Node)); });
			Query.NodeDeleting.AddLambda([this](AVornicTransformNode* Node) { Log.push_back("x" + Name(Node)); });
		}
		// A notice without a node is logged as "null" and so shows up in the comparison.
		static std::string Name(AVornicTransformNode* Node) { return Node ? TCHAR_TO_UTF8(*Node->GetNodeName()) : "null"; }
		// Hands over the log and leaves it empty, so an expectation sees only the notices since
		// the previous Take.
		std::vector<std::string> Take() { return std::exchange(Log, {}); }
		std::vector<std::string> Log;
	};
	using FLog = std::vector<std::string>;
}

TEST_F(FEventNodesTest, AMatchingParentHidesAMatchingChildUntilTheChildChanges)
{
	AVornicTransformNode* Lamp = Spawn(TEXT("Lamp"));
	AVornicTransformNode* Bulb = Spawn(TEXT("LampBulb"), Lamp);
	AVornicTransformNode* Chair = Spawn(TEXT("Chair"));
	const TSharedPtr<FVornicSceneNodeQuery> Lamps = Query(Leaf(EQueryClauseQueryType::Name, TEXT("begins with"), Str(TEXT("lamp"))));
	FNotices Notices(*Lamps);
	// The walk does not go below a node that matches: LampBulb also begins with "lamp", but only
	// its parent Lamp is added.
	Queries->TraverseDocument(Root);
	EXPECT_EQ(Notices.Take(), FLog({"+Lamp"}));
	EXPECT_TRUE(Lamps->IsMember(Lamp));
	EXPECT_FALSE(Lamps->IsMember(Bulb));
	EXPECT_EQ(Queries->GetQueryResults(Lamps->GetEntityGuid()).Num(), 1);

	// An attribute change evaluates the changed node by itself, without regard to its matching
	// parent, so the bulb joins now. The clause looks only at the name; a change to any attribute,
	// even one it does not mention, is enough to evaluate the node again.
	Bulb->SetNodeAttribute(TEXT("Lit"), TEXT("yes"));
	EXPECT_EQ(Notices.Take(), FLog({"+LampBulb"}));
	// Re-evaluating a node that still matches sends nothing.
	Bulb->SetNodeAttribute(TEXT("Lit"), TEXT("no"));
	// The chair is evaluated too, but it neither matches nor was a member, so there is nothing to
	// tell.
	Chair->SetNodeAttribute(TEXT("Lit"), TEXT("no"));
	EXPECT_EQ(Notices.Take(), FLog());
	EXPECT_EQ(Queries->GetQueryResults(Lamps->GetEntityGuid()).Num(), 2);
}

TEST_F(FEventNodesTest, MembersLeaveByAttributeChangeOrByDeletion)
{
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	AVornicTransformNode* Crate = Spawn(TEXT("Crate"));
	const TSharedPtr<FVornicSceneNodeQuery> Red = Query(Leaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("red")), TEXT("Colour")));
	FNotices Notices(*Red);
	// Neither node has a Colour yet, so this adds nothing; both join through the attribute changes
	// that follow. "Red" matches "red" because the comparison ignores case.
	Queries->TraverseDocument(Root);
	Box->SetNodeAttribute(TEXT("Colour"), TEXT("Red"));
	Crate->SetNodeAttribute(TEXT("Colour"), TEXT("red"));
	EXPECT_EQ(Notices.Take(), FLog({"+Box", "+Crate"}));

	// The set is current when a notice arrives.
	bool bSeenOutside = false;
	// Asks for membership from inside the notice: the node must already be out of the set when its
	// removal is announced, so that a subscriber reading the query sees the new state.
	Red->NodeRemoved.AddLambda([&](AVornicTransformNode* Node) { bSeenOutside = !Red->IsMember(Node); });
	Box->SetNodeAttribute(TEXT("Colour"), TEXT("blue"));
	EXPECT_EQ(Notices.Take(), FLog({"-Box"}));
	EXPECT_TRUE(bSeenOutside);

	Crate->DeleteNode();
	// A deletion sends the deleting notice first and the removal after it, whereas leaving by
	// attribute change sends the removal alone.
	EXPECT_EQ(Notices.Take(), FLog({"xCrate", "-Crate"}));
	EXPECT_EQ(Queries->GetQueryResults(Red->GetEntityGuid()).Num(), 0);
	// A node that left is no longer followed for deletion.
	Box->DeleteNode();
	EXPECT_EQ(Notices.Take(), FLog());
}

TEST_F(FEventNodesTest, AQueryThatGoesLeavesNoSubscriptionBehind)
{
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	{
		auto Alone = MakeShared<FVornicSceneNodeQuery>();
		Alone->RootClause = Leaf(EQueryClauseQueryType::Name, TEXT("is"), Str(TEXT("box")));
		// This query is not handed to Queries, so the test has to subscribe it to attribute
		// changes itself.
		Alone->BindAttributeChanges();
		Alone->TraverseDocument(Root);
		// Being a member matters for what follows: the query now follows Box for deletion as well
		// as for attribute changes, and both ties must end with it.
		EXPECT_TRUE(Alone->IsMember(Box));
	}
	// Neither the attribute notice nor the node's deletion reaches the query that is gone.
	Box->SetNodeAttribute(TEXT("A"), TEXT("1"));
	Box->DeleteNode();
	// There is no result to compare; the test passes by getting through the two calls above.
	SUCCEED();
}

TEST_F(FEventNodesTest, QueriesFollowOnlyTheNodesOfTheirOwnWorld)
{
	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
	AVornicTransformNode* Elsewhere = Other->SpawnActor<AVornicTransformNode>();
	Elsewhere->SetNodeName(TEXT("Box"));
	AVornicTransformNode* Here = Spawn(TEXT("Box"));
	const TSharedPtr<FVornicSceneNodeQuery> Boxes = Query(Leaf(EQueryClauseQueryType::Name, TEXT("is"), Str(TEXT("box"))));
	// Both nodes have the same name and get the same change, so the world they live in is all that
	// sets them apart. Without a traversal, this change is also the only way into the set.
	Elsewhere->SetNodeAttribute(TEXT("A"), TEXT("1"));
	Here->SetNodeAttribute(TEXT("A"), TEXT("1"));
	EXPECT_FALSE(Boxes->IsMember(Elsewhere));
	EXPECT_TRUE(Boxes->IsMember(Here));
	Other->DestroyWorld(false);
}

TEST_F(FEventNodesTest, ASecondQueryUnderATakenKeyIsNotRegisteredNorFollowsTheScene)
{
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	const TSharedPtr<FVornicSceneNodeQuery> First = Query(Leaf(EQueryClauseQueryType::Name, TEXT("is"), Str(TEXT("box"))));
	auto Second = MakeShared<FVornicSceneNodeQuery>();
	// Takes the key of the first query while its clause is the same, so Second would hold Box too
	// if it followed the scene.
	Second->SetEntityGuid(First->GetEntityGuid());
	Second->RootClause = Leaf(EQueryClauseQueryType::Name, TEXT("is"), Str(TEXT("box")));
	const int32 Before = Queries->GetNumQueries();
	// The refused query leaves both the count and the owner of the key as they were, and a null
	// query is ignored in the same way.
	Queries->AddQuery(Second);
	Queries->AddQuery(nullptr);
	EXPECT_EQ(Queries->GetNumQueries(), Before);
	EXPECT_EQ(Queries->GetQuery(First->GetEntityGuid()), First);
	// Without a root there is nothing to walk, so First gains Box only through the attribute
	// change below.
	Queries->TraverseDocument(nullptr);
	Box->SetNodeAttribute(TEXT("A"), TEXT("1"));
	EXPECT_TRUE(First->IsMember(Box));
	EXPECT_FALSE(Second->IsMember(Box)) << "only the first query follows attribute changes";
}

// The results handed out are the nodes that match at the moment of the call, held apart from the
// query's own set: scene logic acting on each of them may change what matches without losing the
// rest of the walk. An unknown key gives none.
TEST_F(FEventNodesTest, QueryResultsStayWholeWhileTheNodesTheyNameLeaveTheQuery)
{
	TArray<AVornicTransformNode*> Lit;
	for (const TCHAR* Name : {TEXT("A"), TEXT("B"), TEXT("C")})
	{
		AVornicTransformNode* Node = Spawn(Name);
		// Set before the query exists, so it is the traversal that finds the three nodes. None is
		// spawned below another, so no match hides a second one.
		Node->SetNodeAttribute(TEXT("Lit"), TEXT("yes"));
		Lit.Add(Node);
	}
	const TSharedPtr<FVornicSceneNodeQuery> On = Query(Leaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("yes")), TEXT("Lit")));
	Queries->TraverseDocument(Root);
	const TArray<AVornicTransformNode*> Results = Queries->GetQueryResults(On->GetEntityGuid());
	ASSERT_EQ(Results.Num(), 3);
	int32 Switched = 0;
	for (AVornicTransformNode* Node : Results)
	{
		// Takes the node out of the query while the loop is still running; Results is a separate
		// array and keeps its three entries.
		Node->SetNodeAttribute(TEXT("Lit"), TEXT("no"));
		++Switched;
	}
	EXPECT_EQ(Switched, 3);
	EXPECT_TRUE(Queries->GetQueryResults(On->GetEntityGuid()).IsEmpty());
	EXPECT_TRUE(Queries->GetQueryResults(FVornicGUID::Generate(0)).IsEmpty());
}
