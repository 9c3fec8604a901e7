// Quiz nodes: the quiz's own fields, its style and image, the exact words that choose the quiz type,
// the choice type and the grading mode, marks that fall back to 100 and answers of their choice's kind.
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ReaderTest;

namespace
{
const FVornicLoadedQuizData* QuizOfNode(const FRead& Read, const TCHAR* Name)
{
	const TSharedPtr<FVornicLoadedQuizNodeData> Node = Read.Node<FVornicLoadedQuizNodeData>(Name);
	return Node ? Node->QuizData.Get() : nullptr;
}

const FVornicLoadedMultiChoiceQuestion& MultiChoiceOf(const FVornicLoadedQuizData& Quiz, int32 Index)
{
	return static_cast<const FVornicLoadedMultiChoiceQuestion&>(*Quiz.Questions[Index]);
}
} // namespace

TEST(QuizRead, QuizFieldsStyleImageGradingWordsMarksAndAnswerKinds)
{
	FTempDir Folder;
	fs::create_directories(Folder.Path / "tex");
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 4x4 xc:blue PNG32:'" + (Folder.Path / "tex/quiz.png").string() + "'"));
	const std::string Full = "scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Full\" nodeQuiz { width: 2 height: 1.5 quizData { "
		"title: \"Safety\" type: \"Quiz\" timeLimit: 90.5 showCorrectAnswers: true showFinalMark: true markVariableID: \"d0000000-0000-0000-0000-000000000001\" "
		"image: \"tex/quiz.png\" style { primaryColor { r: 0.1 g: 0.2 b: 0.3 a: 0.4 } secondaryColor { r: 0.5 } borderColor { g: 0.6 } backgroundColor { b: 0.7 } "
		"backgroundAlpha: 0.8 } "
		"questions { ID: \"q1\" text: \"Which parts?\" glow: true multichoice { ChoiceType: \"Nodes\" gradingMode: \"All\" useMarks: true "
		"choices { GUID: \"e0000000-0000-0000-0000-000000000001\" label: \"Valve\" CorrectAnswer: true mark: -1 textChoice { text: \"valve\" } } "
		"choices { label: \"None\" mark: nan } } } "
		"questions { multichoice { gradingMode: \"any\" useMarks: true } } "
		"questions { multichoice { gradingMode: \"Any \" useMarks: true } } "
		"questions { multichoice { gradingMode: \"Any\" useMarks: false } } } } }";
	const std::string Survey = "scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" Name: \"Survey\" nodeQuiz { quizData { type: \"Survey\" "
		"image: \"tex/quiz.png\" } } }";
	const std::string Untyped = "scenenodes { GUID: \"c0000000-0000-0000-0000-000000000003\" Name: \"Untyped\" nodeQuiz { quizData { image: \"tex/none.png\" } } }";
	const FRead Read = ReadText(Folder, "Version: 160005 Sections { Scenegraph { " + Full + Survey + Untyped + " } }");
	ASSERT_TRUE(Read.Success());

	const TSharedPtr<FVornicLoadedQuizNodeData> Node = Read.Node<FVornicLoadedQuizNodeData>(TEXT("Full"));
	ASSERT_TRUE(Node && Node->QuizData);
	EXPECT_EQ(Node->Width, 2.0);
	EXPECT_EQ(Node->Height, 1.5);
	const FVornicLoadedQuizData& Quiz = *Node->QuizData;
	EXPECT_EQ(Quiz.Title, TEXT("Safety"));
	EXPECT_EQ(Quiz.QuizType, 0);
	EXPECT_EQ(Quiz.TimeLimit, 90.5);
	EXPECT_TRUE(Quiz.bShowCorrectAnswers && Quiz.bShowFinalMark);
	EXPECT_EQ(Quiz.MarkVariable, Key("d0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Quiz.Style.PrimaryColor, FLinearColor(0.1f, 0.2f, 0.3f, 0.4f));
	EXPECT_EQ(Quiz.Style.SecondaryColor, FLinearColor(0.5f, 0, 0, 0));
	EXPECT_EQ(Quiz.Style.BorderColor, FLinearColor(0, 0.6f, 0, 0));
	EXPECT_EQ(Quiz.Style.BackgroundColor, FLinearColor(0, 0, 0.7f, 0));
	EXPECT_EQ(Quiz.Style.BackgroundAlpha, 0.8);
	// The image: linear, with mips, no opacity, and one record for both quizzes that show it.
	ASSERT_TRUE(Quiz.Image);
	EXPECT_EQ(Quiz.Image->FilePath, Folder.File("tex/quiz.png"));
	EXPECT_TRUE(Quiz.Image->bLinear);
	EXPECT_FALSE(Quiz.Image->bOpacity);
	EXPECT_EQ(Quiz.Image->Mips.Num(), 3);

	ASSERT_EQ(Quiz.Questions.Num(), 4);
	const FVornicLoadedMultiChoiceQuestion& First = MultiChoiceOf(Quiz, 0);
	EXPECT_EQ(First.ID, TEXT("q1"));
	EXPECT_EQ(First.Text, TEXT("Which parts?"));
	EXPECT_TRUE(First.bGlow);
	EXPECT_EQ(First.ChoiceType, 0);
	// "All" grades every answer and never uses marks.
	EXPECT_EQ(First.GradingMode, 1);
	EXPECT_FALSE(First.bUseMarks);
	ASSERT_EQ(First.Answers.Num(), 2);
	// A text answer under a question of node answers stays a text answer.
	const FVornicLoadedTextChoice& Valve = static_cast<const FVornicLoadedTextChoice&>(*First.Answers[0]);
	EXPECT_EQ(Valve.Text, TEXT("valve"));
	EXPECT_EQ(Valve.Label, TEXT("Valve"));
	EXPECT_TRUE(Valve.bCorrectAnswer);
	EXPECT_EQ(Valve.ChoiceGUID, Key("e0000000-0000-0000-0000-000000000001"));
	// Negative and not-a-number marks count 100; a choice of no kind is a node answer without a node.
	EXPECT_EQ(Valve.Mark, 100.0);
	const FVornicLoadedNodeChoice& None = static_cast<const FVornicLoadedNodeChoice&>(*First.Answers[1]);
	EXPECT_EQ(None.Mark, 100.0);
	EXPECT_FALSE(None.NodeID.IsValid());
	EXPECT_FALSE(None.ChoiceGUID.IsValid());
	EXPECT_FALSE(None.bCorrectAnswer);
	// Grading words are compared whole and with their case.
	struct FGrading
	{
		int32 Question;
		int32 Mode;
		bool bUseMarks;
	};
	for (const FGrading& Case : {FGrading{1, 0, false}, FGrading{2, 0, false}, FGrading{3, 2, false}})
	{
		EXPECT_EQ(MultiChoiceOf(Quiz, Case.Question).GradingMode, Case.Mode) << Case.Question;
		EXPECT_EQ(MultiChoiceOf(Quiz, Case.Question).bUseMarks, Case.bUseMarks) << Case.Question;
	}

	const FVornicLoadedQuizData* SurveyQuiz = QuizOfNode(Read, TEXT("Survey"));
	const FVornicLoadedQuizData* UntypedQuiz = QuizOfNode(Read, TEXT("Untyped"));
	ASSERT_TRUE(SurveyQuiz && UntypedQuiz);
	EXPECT_EQ(SurveyQuiz->QuizType, 1);
	EXPECT_EQ(UntypedQuiz->QuizType, 1);
	EXPECT_EQ(SurveyQuiz->Image, Quiz.Image);
	EXPECT_FALSE(UntypedQuiz->Image);
	// No style: four transparent black colours and no background alpha.
	EXPECT_EQ(SurveyQuiz->Style.PrimaryColor, FLinearColor(0, 0, 0, 0));
	EXPECT_EQ(SurveyQuiz->Style.BackgroundColor, FLinearColor(0, 0, 0, 0));
	EXPECT_EQ(SurveyQuiz->Style.BackgroundAlpha, 0.0);
	EXPECT_FALSE(SurveyQuiz->MarkVariable.IsValid());
	EXPECT_TRUE(SurveyQuiz->Questions.IsEmpty());
}
