// Records of a document read into the scene: the question list a quiz node receives from its record
// (list fields, style, question kinds, grading modes, answers; a new name for every list), and the
// animation sequences and scene states (their frames, names and keys; the ones with a key registered
// in the package; every scene state but the initial one refers to the initial one).
#include "LoadingTestWorld.h"

#include "../Readers/ReaderTestKit.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Tests/ScopedSetting.h"

using namespace VornicLoadingTests;

namespace
{
	class RecordsLoad : public ::testing::Test
	{
	protected:
		// Encodes the document text and reads it into the world's main document until the read ended.
		bool Read(const std::string& Text)
		{
			const ReaderTest::fs::path File = Folder.Path / "scene.vrsim";
			return ReaderTest::EncodeDocument(Text, File) && World.ReadScene(FString(File.string().c_str()), Report) && Report.NumFinished == 1;
		}

		AVornicTransformNode* Named(const TCHAR* Name) const
		{
			const TArray<AVornicTransformNode*> Found = World.Package()->GetNodesByName(Name);
			return Found.Num() == 1 ? Found[0] : nullptr;
		}

		AVornicAnimationSequence* SequenceNamed(const TCHAR* UniqueName) const
		{
			for (AVornicAnimationSequence* Sequence : World.Package()->Sequences)
			{
				if (Sequence && Sequence->UniqueName == UniqueName)
				{
					return Sequence;
				}
			}
			return nullptr;
		}

		ReaderTest::FTempDir Folder;
		FLoadingWorld World;
		FReadReport Report;
	};
}

TEST_F(RecordsLoad, TheQuizNodeReceivesItsQuestionListBuiltFromTheRecord)
{
	const std::string Text = "Version: 160005 Sections { Scenegraph { "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000003\" Name: \"Target\" } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Poll\" nodeQuiz { width: 2 height: 1.5 quizData { "
		"title: \"Poll\" type: \"Survey\" timeLimit: 30 showCorrectAnswers: true showFinalMark: true "
		"style { primaryColor { r: 1 } secondaryColor { g: 1 } borderColor { b: 1 } backgroundColor { a: 1 } backgroundAlpha: 0.3 } "
		"questions { ID: \"q1\" text: \"First\" multichoice { ChoiceType: \"Text\" gradingMode: \"All\" } } "
		"questions { ID: \"Q1\" text: \"Again\" glow: true starRating { numberOfStart: 4 } } "
		"questions { ID: \"q2\" text: \"Which?\" multichoice { ChoiceType: \"Text\" gradingMode: \"Any\" useMarks: true "
		"choices { GUID: \"e0000000-0000-0000-0000-000000000001\" label: \"A\" CorrectAnswer: true mark: 33.3 textChoice { text: \"a\" } } "
		"choices { label: \"N\" mark: -4 sceneNodeChoice { nodeID: \"c0000000-0000-0000-0000-000000000003\" } } } } "
		"questions { ID: \"q3\" multichoice { ChoiceType: \"Node\" gradingMode: \"Best\" "
		"choices { label: \"T\" sceneNodeChoice { nodeID: \"c0000000-0000-0000-0000-000000000003\" } } "
		"choices { label: \"X\" textChoice { text: \"x\" } } } } } } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" Name: \"Exam\" nodeQuiz { quizData { type: \"Quiz\" } } } } }";
	ASSERT_TRUE(Read(Text));
	AVornicQuizNode* Poll = Cast<AVornicQuizNode>(Named(TEXT("Poll")));
	AVornicQuizNode* Exam = Cast<AVornicQuizNode>(Named(TEXT("Exam")));
	AVornicTransformNode* Target = Named(TEXT("Target"));
	ASSERT_TRUE(Poll && Exam && Target && Poll->QuizData && Exam->QuizData);

	EXPECT_EQ(Poll->PanelSize, FVector2f(2.0f, 1.5f));
	const UVornicQuestionList& List = *Poll->QuizData;
	EXPECT_EQ(List.Title, TEXT("Poll"));
	EXPECT_EQ(List.Type, TEXT("Survey"));
	EXPECT_EQ(Exam->QuizData->Type, TEXT("Quiz"));
	EXPECT_EQ(List.timeLimit, 30.0);
	EXPECT_TRUE(List.bShowCorrectAnswers && List.bShowFinalMark);
	ASSERT_TRUE(List.Style);
	EXPECT_EQ(List.Style->PrimaryColor.R, 1.0f);
	EXPECT_EQ(List.Style->SecondaryColor.G, 1.0f);
	EXPECT_EQ(List.Style->BorderColor.B, 1.0f);
	EXPECT_EQ(List.Style->BackgroundColor.A, 1.0f);
	// The alpha is kept as the document gives it, in double precision.
	EXPECT_EQ(List.Style->BackgroundAlpha, 0.3);
	// Every list has a name of its own, and the quiz node owns it and its questions.
	EXPECT_EQ(List.GetOuter(), Poll);
	EXPECT_TRUE(List.GetName().StartsWith(TEXT("QuestionList_")));
	EXPECT_NE(List.GetName(), Exam->QuizData->GetName());

	ASSERT_EQ(List.Questions.Num(), 3);
	// The later question of a repeated ID (in any case) replaces the earlier one at its place.
	TArray<FString> IDs;
	List.Questions.GetKeys(IDs);
	EXPECT_EQ(IDs, (TArray<FString>{TEXT("q1"), TEXT("q2"), TEXT("q3")}));
	const UVornicQuestion* Again = List.Questions.FindRef(TEXT("q1"));
	ASSERT_TRUE(Again);
	EXPECT_EQ(Again->Text, TEXT("Again"));
	EXPECT_EQ(Again->GetOuter(), &List);
	EXPECT_TRUE(Again->bGlow);
	EXPECT_EQ(Again->Type, EQuestionType::eSTAR_RATING);
	EXPECT_EQ(Again->NumberOfStars, 4);

	const UVornicQuestion* Which = List.Questions.FindRef(TEXT("q2"));
	ASSERT_TRUE(Which);
	EXPECT_EQ(Which->Type, EQuestionType::eMULTI_CHOICE);
	EXPECT_EQ(Which->GradingMode, EQuestionGradingMode::eANY);
	EXPECT_TRUE(Which->bUseMarks);
	// Every answer of a text question is a text answer, whatever its choice carries.
	ASSERT_EQ(Which->Options.Num(), 2);
	const UVornicTextAnswer* N = Cast<UVornicTextAnswer>(Which->Options[1]);
	ASSERT_TRUE(N);
	EXPECT_EQ(N->Text, FString());
	EXPECT_EQ(N->Mark, 100.0);
	const UVornicTextAnswer* A = Cast<UVornicTextAnswer>(Which->Options[0]);
	ASSERT_TRUE(A);
	EXPECT_EQ(A->label, TEXT("A"));
	EXPECT_EQ(A->Text, TEXT("a"));
	EXPECT_TRUE(A->CorrectAnswer);
	EXPECT_EQ(A->Mark, 33.3);
	EXPECT_EQ(A->GUID.Guid.ToString(EGuidFormats::DigitsWithHyphens).ToUpper(), TEXT("E0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(A->GUID.PackageID, Poll->GetEntityGuid().PackageID);

	// Scene-node choices, and a grading mode other than "All" and "Any" grades a single answer.
	const UVornicQuestion* Node = List.Questions.FindRef(TEXT("q3"));
	ASSERT_TRUE(Node);
	EXPECT_EQ(Node->Type, EQuestionType::eSCENE_NODE_MULTI_CHOICE);
	EXPECT_EQ(Node->GradingMode, EQuestionGradingMode::eSINGLE);
	ASSERT_EQ(Node->Options.Num(), 2);
	const UVornicSceneNodeAnswer* T = Cast<UVornicSceneNodeAnswer>(Node->Options[0]);
	ASSERT_TRUE(T);
	const UVornicSceneNodeAnswer* X = Cast<UVornicSceneNodeAnswer>(Node->Options[1]);
	ASSERT_TRUE(X);
	EXPECT_FALSE(X->NodeID.IsValid());
	EXPECT_EQ(T->label, TEXT("T"));
	EXPECT_EQ(T->NodeID, Target->GetEntityGuid());
}

// The panel makes a star widget for each star, so a document's count is cut to the setting; the
// scene opens with its quiz whole.
TEST_F(RecordsLoad, ARatingQuestionOfMoreStarsThanTheCapShowsTheCapsAndTheSceneOpens)
{
	const VornicTests::FScopedSetting Cap(TEXT("VornicDocuments"), TEXT("MaxRatingStars"), TEXT("5"));
	const std::string Text = "Version: 160005 Sections { Scenegraph { "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Poll\" nodeQuiz { quizData { type: \"Survey\" "
		"questions { ID: \"huge\" starRating { numberOfStart: 2000000000 } } "
		"questions { ID: \"atcap\" starRating { numberOfStart: 5 } } "
		"questions { ID: \"few\" starRating { numberOfStart: 3 } } } } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" Name: \"After\" } } }";
	ASSERT_TRUE(Read(Text));
	AVornicQuizNode* Poll = Cast<AVornicQuizNode>(Named(TEXT("Poll")));
	ASSERT_TRUE(Poll && Poll->QuizData && Named(TEXT("After")));
	const TMap<FString, int32> Expected = {{TEXT("huge"), 5}, {TEXT("atcap"), 5}, {TEXT("few"), 3}};
	ASSERT_EQ(Poll->QuizData->Questions.Num(), Expected.Num());
	for (const TPair<FString, int32>& Row : Expected)
	{
		const UVornicQuestion* Question = Poll->QuizData->Questions.FindRef(Row.Key);
		ASSERT_TRUE(Question) << TCHAR_TO_UTF8(*Row.Key);
		EXPECT_EQ(Question->Type, EQuestionType::eSTAR_RATING) << TCHAR_TO_UTF8(*Row.Key);
		EXPECT_EQ(Question->NumberOfStars, Row.Value) << TCHAR_TO_UTF8(*Row.Key);
	}
}

TEST_F(RecordsLoad, SequencesAndSceneStatesTakeTheirRecordsAndAreRegistered)
{
	const std::string Hidden = "IDsTimeLines { key: \"c0000000-0000-0000-0000-000000000002\" value { "
							   "Map { key: 7 value { HideShow { AnimatedHide: true } } } "
							   "Map { key: 8 value { Material { BasicMaterialAtCurrentFrame { } } } } } }";
	const std::string Text = "Version: 160005 Sections { Animation { "
		"theKeyFrameManager { name: \"Main\" FirstFrameNumber: 2 LastFrameNumber: 90 ActiveFrameNumber: 5 sceneState { } " + Hidden + " } "
		"sequencecontainer { sequences { name: \"Walk\" SequenceGuid: \"f0000000-0000-0000-0000-000000000001\" } "
		"sequences { name: \"Walk\" SequenceGuid: \"f0000000-0000-0000-0000-000000000002\" } sequences { name: \"Loose\" } } "
		"theSceneStatesContainer { initialSceneState { sceneState { } } "
		"sceneStates { sceneState { guid: \"f1000000-0000-0000-0000-000000000001\" } } } } }";
	ASSERT_TRUE(Read(Text));
	const UVornicPackage& Package = *World.Package();

	// The main animation: its range, the active frame (the world has authority) and its keys.
	AVornicAnimationSequence* Main = SequenceNamed(TEXT("Main"));
	ASSERT_TRUE(Main);
	EXPECT_EQ(Main->GetSequenceName(), TEXT("Main"));
	EXPECT_EQ(Main->GetFullRangeStartFrame(), 2);
	EXPECT_EQ(Main->GetFullRangeEndFrame(), 90);
	EXPECT_EQ(Main->GetPlayRangeStartFrame(), 2.0f);
	EXPECT_EQ(Main->GetPlayRangeEndFrame(), 90.0f);
	EXPECT_EQ(Main->GetCurrentFrame(), 5.0f);
	EXPECT_EQ(Main->GameState, World.GameState());
	ASSERT_EQ(Main->VisibilityKeyFrames.Num(), 1);
	const TArray<TPair<int32, bool>>& Shown = Main->VisibilityKeyFrames.begin()->Value;
	ASSERT_EQ(Shown.Num(), 1);
	EXPECT_EQ(Shown[0].Key, 7);
	EXPECT_FALSE(Shown[0].Value);
	ASSERT_EQ(Main->MaterialKeyFrames.Num(), 1);
	const TArray<TPair<int32, UVornicBasicMaterial*>>& Looks = Main->MaterialKeyFrames.begin()->Value;
	ASSERT_EQ(Looks.Num(), 1);
	EXPECT_EQ(Looks[0].Key, 8);
	EXPECT_TRUE(Looks[0].Value);

	// Both sequences of one name are registered under it (the main document's names are its own; only
	// an import's are remapped); the one without a key is not registered.
	int32 Walks = 0;
	for (AVornicAnimationSequence* Sequence : Package.Sequences)
	{
		ASSERT_TRUE(Sequence);
		EXPECT_TRUE(Sequence->SequenceGUID.IsValid());
		EXPECT_NE(Sequence->GetSequenceName(), TEXT("Loose"));
		if (Sequence->GetSequenceName() == TEXT("Walk"))
		{
			EXPECT_EQ(Sequence->UniqueName, TEXT("Walk"));
			++Walks;
		}
	}
	EXPECT_EQ(Walks, 2);

	// The initial scene state refers to none; the other refers to the initial one.
	ASSERT_EQ(Package.SceneStates.Num(), 2);
	AVornicSceneState* Initial = nullptr;
	AVornicSceneState* Other = nullptr;
	for (AVornicSceneState* State : Package.SceneStates)
	{
		(State->bIsInitialSceneState ? Initial : Other) = State;
	}
	ASSERT_TRUE(Initial && Other);
	EXPECT_FALSE(Initial->InitialSceneState.IsValid());
	EXPECT_EQ(Other->InitialSceneState.Get(), Initial);
	EXPECT_FALSE(Other->bExtra);
}
