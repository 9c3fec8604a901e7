// The score of a question from the answers chosen on its page, for each grading mode: exactly the
// correct options when graded "all", the first choice otherwise, its mark when graded "any" by marks.
#include "DEZ/Quiz/VornicQuestionList.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	struct FScoreCase
	{
		// Becomes the suffix of the test's name, so it must be unique and use only characters
		// GoogleTest accepts there.
		const char* Name;
		EQuestionType Type;
		EQuestionGradingMode Mode;
		bool bUseMarks;
		// Indices into the options A (correct, mark 50), B (correct, mark 150), C (wrong, mark 80);
		// -1 stands for an answer that was destroyed.
		std::vector<int> Selected;
		double Expected;
	};

	class QuestionScore : public ::testing::TestWithParam<FScoreCase>
	{
	};
}

TEST_P(QuestionScore, FollowsTheGradingMode)
{
	const FScoreCase& Case = GetParam();
	// A fresh question for each case, with every field the cases vary set before the score is
	// asked for.
	UVornicQuestion* Question = NewObject<UVornicQuestion>();
	Question->Type = Case.Type;
	Question->GradingMode = Case.Mode;
	Question->bUseMarks = Case.bUseMarks;
	// Marks are percentages: 50 scores 0.5, and 150 would score 1.5 but is capped at 1.
	const double Marks[] = {50.0, 150.0, 80.0};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		UVornicTextAnswer* Answer = NewObject<UVornicTextAnswer>(Question);
		Answer->CorrectAnswer = Index < 2;
		Answer->Mark = Marks[Index];
		Question->Options.Add(Answer);
	}
	// This answer is marked correct, so a score of 0 in the cases that choose it comes from its
	// destruction and not from a wrong choice. It is never added to the options.
	UVornicTextAnswer* Gone = NewObject<UVornicTextAnswer>(Question);
	Gone->CorrectAnswer = true;
	Gone->MarkAsGarbage();
	for (int Index : Case.Selected)
	{
		// The order of the indices is kept, and it matters for single grading: {0, 2} scores 1
		// because A comes first, while {2, 0} scores 0 with C first.
		Question->SelectedAnswers.Add(Index < 0 ? Gone : Question->Options[Index]);
	}
	EXPECT_DOUBLE_EQ(Question->GetScore(), Case.Expected);
}

// Grading "all" ignores both order and marks: {1, 0} scores 1, and so does {0, 1} with marks on.
// Under "any" with marks, C scores 0 despite its mark of 80 because it is wrong. The star rating
// chooses a correct option and still scores 0, so the question type overrides the grading mode.
INSTANTIATE_TEST_SUITE_P(Modes, QuestionScore,
	::testing::Values(
		FScoreCase{"AllBothCorrect", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL, false, {1, 0}, 1.0},
		FScoreCase{"AllOneMissing", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL, false, {0}, 0.0},
		FScoreCase{"AllWithAWrongOne", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL, false, {0, 1, 2}, 0.0},
		FScoreCase{"AllWithADestroyedOne", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL, false, {0, -1}, 0.0},
		FScoreCase{"AllIgnoresMarks", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL, true, {0, 1}, 1.0},
		FScoreCase{"SingleFirstDecides", EQuestionType::eSCENE_NODE_MULTI_CHOICE, EQuestionGradingMode::eSINGLE, false, {0, 2}, 1.0},
		FScoreCase{"SingleFirstWrong", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eSINGLE, false, {2, 0}, 0.0},
		FScoreCase{"SingleNothingChosen", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eSINGLE, false, {}, 0.0},
		FScoreCase{"SingleDestroyed", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eSINGLE, false, {-1}, 0.0},
		FScoreCase{"AnyWithoutMarks", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY, false, {0}, 1.0},
		FScoreCase{"AnyHalfMark", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY, true, {0}, 0.5},
		FScoreCase{"AnyMarkCappedAtOne", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY, true, {1}, 1.0},
		FScoreCase{"AnyWrongWhateverItsMark", EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY, true, {2}, 0.0},
		FScoreCase{"RatingNeverScores", EQuestionType::eSTAR_RATING, EQuestionGradingMode::eSINGLE, false, {0}, 0.0}),
	[](const ::testing::TestParamInfo<FScoreCase>& Info) { return std::string(Info.param.Name); });
