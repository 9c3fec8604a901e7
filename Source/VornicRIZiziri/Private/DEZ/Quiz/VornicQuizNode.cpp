#include "DEZ/Quiz/VornicQuizNode.h"

#include "DEZ/Quiz/VornicQuestionList.h"

UVornicQuestion* AVornicQuizNode::GetQuestion(const FString& Id) const
{
	if (!IsValid(QuizData))
	{
		return nullptr;
	}
	for (const TPair<FString, UVornicQuestion*>& Entry : QuizData->Questions)
	{
		if (Entry.Key.Equals(Id, ESearchCase::IgnoreCase) && IsValid(Entry.Value))
		{
			return Entry.Value;
		}
	}
	return nullptr;
}

void AVornicQuizNode::ActivateQuiz()
{
	if (GetNetMode() != NM_Standalone)
	{
		return;
	}
	SetVisibility(true, true);
	bQuizActivated = true;
}

void AVornicQuizNode::FinishQuiz()
{
	OnQuizSubmitted.Broadcast();
}
