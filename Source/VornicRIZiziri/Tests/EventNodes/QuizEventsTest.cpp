// Quiz steps as event runs: one chosen question shown or left, every question of a quiz shown or left
// with its answers and grade, and the quiz submitted with its mark.
#include "EventNodesWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicEventsQuiz.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "DEZ/Quiz/VornicQuizNode.h"

#include <string>
#include <vector>

using namespace VornicEventNodeTests;

namespace
{
	using FLog = std::vector<std::string>;

	class FQuizEventsTest : public FEventNodesTest
	{
	protected:
		void SetUp() override
		{
			FEventNodesTest::SetUp();
			Quiz = Graph->World.GetWorld()->SpawnActor<AVornicQuizNode>();
			Quiz->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Package->AddEntity(FVornicEntityRef(Quiz));
			Quiz->QuizData = NewObject<UVornicQuestionList>(Quiz);
		}

		UVornicQuestion* AddQuestion(const TCHAR* Id, EQuestionType Type = EQuestionType::eMULTI_CHOICE, EQuestionGradingMode Mode = EQuestionGradingMode::eSINGLE)
		{
			UVornicQuestion* Question = NewObject<UVornicQuestion>(Quiz->QuizData);
			Question->ID = Id;
			Question->Type = Type;
			Question->GradingMode = Mode;
			Quiz->QuizData->Questions.Add(Id, Question);
			return Question;
		}

		static UVornicTextAnswer* AddText(UVornicQuestion* Question, const TCHAR* Text, bool bCorrect, double Mark = 100.0)
		{
			UVornicTextAnswer* Answer = NewObject<UVornicTextAnswer>(Question);
			Answer->Text = Text;
			Answer->CorrectAnswer = bCorrect;
			Answer->Mark = Mark;
			Question->Options.Add(Answer);
			return Answer;
		}

		// An event of the kind on the quiz node (or Target), logging its runs as "<Label> <values>".
		template <typename T>
		T* QuizEvent(const char* Label, TArray<FIn> More, TArray<EType> Outs, FVornicDynamicDataPtr Target = nullptr)
		{
			More.Insert(FIn{EType::eSceneNode, Target ? Target : NodeValue(Quiz)}, 0);
			T* Made = Event<T>(true, More, Outs);
			const std::string Name = Label;
			Made->OutputPorts[0]->ExecuteDelegate.AddLambda([this, Made, Name](const FVornicExecutionContextPtr& Context) {
				std::string Line = Name;
				const TArray<FVornicDynamicDataPtr>* Values = Context->NodeData.Find(Made->NodeGUID);
				for (int32 Index = 1; Values && Index < Values->Num(); ++Index)
				{
					const FSceneNodeData* Node = DynamicDataAs<FSceneNodeData>((*Values)[Index], EType::eSceneNode);
					Line += " " + (Node ? (Node->GetGUID() == Quiz->GetEntityGuid() ? std::string("quiz") : std::string("?")) : Describe((*Values)[Index]));
				}
				Log.push_back(Line);
			});
			return Made;
		}

		// The quiz widget's steps: a question's own notice comes before the quiz node's.
		void Show(UVornicQuestion* Question)
		{
			Question->OnPreQuestion.Broadcast();
			Quiz->OnQuizPreQuestion.Broadcast(Question);
		}
		void Leave(UVornicQuestion* Question)
		{
			Question->OnPostQuestion.Broadcast();
			Quiz->OnQuizPostQuestion.Broadcast(Question);
		}

		AVornicQuizNode* Quiz = nullptr;
		FLog Log;
	};

	const TArray<EType> QuestionOuts{EType::eSceneNode, EType::eString};
	const TArray<EType> PostOuts{EType::eSceneNode, EType::eString, EType::eString, EType::eString, EType::eNumber, EType::eBoolean};
}

TEST_F(FQuizEventsTest, StepsFireInTheWidgetsOrderAndFiltersIgnoreCase)
{
	UVornicQuestion* Q1 = AddQuestion(TEXT("Q1"));
	UVornicQuestion* Q2 = AddQuestion(TEXT("q2"));
	UVornicQuestion* Unnamed = AddQuestion(TEXT(""));
	QuizEvent<UVornicDynamicEventPreQuestion>("pre", {{EType::eString, Text(TEXT("q1"))}}, QuestionOuts);
	QuizEvent<UVornicDynamicEventPostQuestion>("post", {{EType::eString, Text(TEXT("Q1"))}}, QuestionOuts);
	QuizEvent<UVornicDynamicEventQuizPreQuestion>("any pre", {}, QuestionOuts);
	QuizEvent<UVornicDynamicEventQuizPreQuestion>("pre Q2", {{EType::eString, Text(TEXT("Q2"))}}, QuestionOuts);
	QuizEvent<UVornicDynamicEventQuizPostQuestion>("any post", {}, PostOuts);
	// Inert: a query where the quiz node belongs, a question ID of no question, a node that is no
	// quiz, and a disabled event.
	auto Doors = Query(Leaf(1, TEXT("contains"), Str(TEXT("door"))));
	QuizEvent<UVornicDynamicEventPreQuestion>("by query", {{EType::eString, Text(TEXT("Q1"))}}, QuestionOuts, QueryValue(Doors));
	QuizEvent<UVornicDynamicEventPostQuestion>("no such", {{EType::eString, Text(TEXT("Q9"))}}, QuestionOuts);
	QuizEvent<UVornicDynamicEventPreQuestion>("no id", {}, QuestionOuts);
	QuizEvent<UVornicDynamicEventQuizPreQuestion>("not a quiz", {}, QuestionOuts, NodeValue(Spawn(TEXT("Door"))));
	UVornicDynamicEventQuizSubmitted* Off = QuizEvent<UVornicDynamicEventQuizSubmitted>("off", {}, {EType::eSceneNode, EType::eNumber});
	Boot();
	Set(Off, 0, Bool(false));

	// Start, Next, Back: each step's post events come before the next question's pre events.
	Show(Q1);
	Leave(Q1);
	Show(Q2);
	Leave(Q2);
	Show(Q1);
	Quiz->FinishQuiz();
	EXPECT_EQ(Log, FLog({
		"pre quiz 'q1'",
		"any pre quiz 'Q1'",
		"post quiz 'Q1'",
		"any post quiz 'Q1' '' '' 0 false",
		"any pre quiz 'q2'",
		"pre Q2 quiz 'q2'",
		"any post quiz 'q2' '' '' 0 false",
		"pre quiz 'q1'",
		"any pre quiz 'Q1'",
	}));
	// A chosen-question event given no question ID chooses none, not a question without an ID.
	Log.clear();
	Show(Unnamed);
	EXPECT_EQ(Log, FLog({"any pre quiz ''"}));
}

TEST_F(FQuizEventsTest, PostQuestionGradesTheChosenAnswers)
{
	struct FCase
	{
		const char* Name;
		EQuestionGradingMode Mode;
		bool bUseMarks;
		TArray<int32> Chosen;
		const char* Expected;
	};
	// Options A (correct, mark 40), B (wrong), C (correct, mark 250), D (correct, mark 0).
	const TArray<FCase> Cases{
		{"all: exactly the correct ones", EQuestionGradingMode::eALL, false, {0, 2, 3}, "'A, C, D' 'A, C, D' 100 true"},
		{"all: one missing", EQuestionGradingMode::eALL, false, {0, 2}, "'A, C' 'A, C, D' 0 false"},
		{"all: a wrong one too", EQuestionGradingMode::eALL, false, {0, 1, 2, 3}, "'A, B, C, D' 'A, C, D' 0 false"},
		{"single: first correct", EQuestionGradingMode::eSINGLE, false, {0, 1}, "'A, B' 'A, C, D' 100 true"},
		{"single: first wrong", EQuestionGradingMode::eSINGLE, false, {1, 0}, "'B, A' 'A, C, D' 0 false"},
		{"any by marks: 40", EQuestionGradingMode::eANY, true, {0}, "'A' 'A, C, D' 40 true"},
		{"any by marks: 250 capped", EQuestionGradingMode::eANY, true, {2}, "'C' 'A, C, D' 100 true"},
		{"any by marks: 0", EQuestionGradingMode::eANY, true, {3}, "'D' 'A, C, D' 0 true"},
		{"nothing chosen", EQuestionGradingMode::eANY, false, {}, "'' 'A, C, D' 0 false"},
	};
	UVornicQuestion* Question = AddQuestion(TEXT("Q"));
	const TArray<UVornicAnswer*> Options{AddText(Question, TEXT("A"), true, 40.0), AddText(Question, TEXT("B"), false),
		AddText(Question, TEXT("C"), true, 250.0), AddText(Question, TEXT("D"), true, 0.0)};
	QuizEvent<UVornicDynamicEventQuizPostQuestion>("post", {{EType::eString, Text(TEXT("q"))}}, PostOuts);
	Boot();
	for (const FCase& Case : Cases)
	{
		Question->GradingMode = Case.Mode;
		Question->bUseMarks = Case.bUseMarks;
		Question->SelectedAnswers.Reset();
		for (int32 Index : Case.Chosen)
		{
			Question->SelectedAnswers.Add(Options[Index]);
		}
		Log.clear();
		Leave(Question);
		EXPECT_EQ(Log, FLog({std::string("post quiz 'Q' ") + Case.Expected})) << Case.Name;
	}

	// An option on its way out is neither correct nor chosen: graded "all", the remaining correct
	// options decide.
	Question->GradingMode = EQuestionGradingMode::eALL;
	Question->SelectedAnswers = {Options[0], Options[2]};
	Options[3]->MarkAsGarbage();
	Log.clear();
	Leave(Question);
	EXPECT_EQ(Log, FLog({"post quiz 'Q' 'A, C' 'A, C' 100 true"}));
}

TEST_F(FQuizEventsTest, AnswerTextsNameNodesAndSkipWhatIsGone)
{
	AVornicTransformNode* Valve = Spawn(TEXT("Valve"));
	AVornicTransformNode* Pump = Spawn(TEXT("Pump"));
	UVornicQuestion* Mixed = AddQuestion(TEXT("mixed"), EQuestionType::eSCENE_NODE_MULTI_CHOICE);
	const auto NodeAnswer = [&](AVornicTransformNode* Node, bool bCorrect) {
		UVornicSceneNodeAnswer* Answer = NewObject<UVornicSceneNodeAnswer>(Mixed);
		Answer->NodeID = Node->GetEntityGuid();
		Answer->CorrectAnswer = bCorrect;
		Mixed->Options.Add(Answer);
		return Answer;
	};
	UVornicTextAnswer* Typed = AddText(Mixed, TEXT("Other"), false);
	UVornicSceneNodeAnswer* OnValve = NodeAnswer(Valve, true);
	UVornicSceneNodeAnswer* OnPump = NodeAnswer(Pump, true);
	UVornicQuestion* Stars = AddQuestion(TEXT("stars"), EQuestionType::eSTAR_RATING);
	UVornicRatingAnswer* Rating = NewObject<UVornicRatingAnswer>(Stars);
	Rating->Rate = 4;
	Rating->CorrectAnswer = true;
	Stars->SelectedAnswers.Add(Rating);
	QuizEvent<UVornicDynamicEventQuizPostQuestion>("post", {}, PostOuts);
	Boot();

	Mixed->SelectedAnswers = {Typed, OnValve};
	Leave(Mixed);
	// The pump goes: its answer has no label and leaves no separator behind (it still counts as
	// the right first choice).
	Mixed->SelectedAnswers = {OnPump, Typed, nullptr, OnValve};
	Pump->Destroy();
	Leave(Mixed);
	// A rating is never right and has no text.
	Leave(Stars);
	EXPECT_EQ(Log, FLog({
		"post quiz 'mixed' 'Other, Valve' 'Valve, Pump' 0 false",
		"post quiz 'mixed' 'Other, Valve' 'Valve' 100 true",
		"post quiz 'stars' '' '' 0 false",
	}));
}

TEST_F(FQuizEventsTest, SubmittedReportsTheMarkOfTheQuizJustFinished)
{
	QuizEvent<UVornicDynamicEventQuizSubmitted>("submitted", {}, {EType::eSceneNode, EType::eNumber});
	Boot();
	Quiz->FinalMark = 62.5;
	Quiz->FinishQuiz();
	Quiz->FinalMark = 80.0;
	Quiz->FinishQuiz();
	EXPECT_EQ(Log, FLog({"submitted quiz 62.5", "submitted quiz 80"}));
}
