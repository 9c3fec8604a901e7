/*
 * Grades a question from its selected answers. IsAnsweredRight decides between right and wrong by
 * the grading mode, and GetScore turns that into a value from 0 to 1.
 */
#include "DEZ/Quiz/VornicQuestionList.h"

namespace
{
	bool IsPresent(const UVornicAnswer* Answer)
	{
		return IsValid(Answer);
	}

	bool IsPresentAndCorrect(const UVornicAnswer* Answer)
	{
		return IsPresent(Answer) && Answer->CorrectAnswer;
	}
}

TArray<UVornicAnswer*> UVornicQuestion::GetCorrectOptions() const
{
	TArray<UVornicAnswer*> Correct;
	for (UVornicAnswer* Option : Options)
	{
		if (IsPresentAndCorrect(Option))
		{
			Correct.Add(Option);
		}
	}
	return Correct;
}

bool UVornicQuestion::IsAnsweredRight() const
{
	if (Type != EQuestionType::eMULTI_CHOICE && Type != EQuestionType::eSCENE_NODE_MULTI_CHOICE)
	{
		return false;
	}
	if (GradingMode == EQuestionGradingMode::eALL)
	{
		const int32 NumCorrect = GetCorrectOptions().Num();
		// Without a correct option, an empty selection would match zero with zero and pass.
		if (NumCorrect < 1 || SelectedAnswers.Num() != NumCorrect)
		{
			return false;
		}
		for (const UVornicAnswer* Selected : SelectedAnswers)
		{
			if (!IsPresentAndCorrect(Selected))
			{
				return false;
			}
		}
		return true;
	}
	// Single and any: only the first choice counts.
	return !SelectedAnswers.IsEmpty() && IsPresentAndCorrect(SelectedAnswers[0]);
}

double UVornicQuestion::GetScore() const
{
	if (!IsAnsweredRight())
	{
		return 0.0;
	}
	if (GradingMode == EQuestionGradingMode::eANY && bUseMarks)
	{
		// IsAnsweredRight has already made sure that a valid first choice exists. A mark of 50
		// scores 0.5, 150 is capped at 1.0, and a negative mark scores 0.
		const double Mark = FMath::Min(SelectedAnswers[0]->Mark, 100.0);
		return Mark > 0.0 ? Mark / 100.0 : 0.0;
	}
	return 1.0;
}
