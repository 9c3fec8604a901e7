// The learning statements of a quiz run: "attempted" at the start, one "answered" or "rated" per
// question at the finish, each sent after the store's answer to the one before, then "completed".
#include "GUI/Quiz/VornicQuizWidget.h"

#include "Components/WidgetSwitcher.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "DEZ/VornicxAPI.h"
#include "GUI/Quiz/VornicQuestionWidget.h"
#include "GUI/Quiz/VornicQuizGUIActor.h"
#include "SceneNodes/VornicTransformNode.h"

// Failures to store a statement go out under this category as warnings and are counted in
// FailedStatements as well.
DEFINE_LOG_CATEGORY_STATIC(LogVornicQuizStatements, Log, All);

namespace VornicQuizStatements
{
	// Verb displays, names and choice descriptions are filed under this language key.
	// SendStatement looks the verb up by the same key for its log, so a verb stored under another
	// key would be logged as an empty string.
	const TCHAR* const English = TEXT("en-US");
	const TCHAR* const AttemptedVerb = TEXT("http://adlnet.gov/expapi/verbs/attempted");
	const TCHAR* const AnsweredVerb = TEXT("http://adlnet.gov/expapi/verbs/answered");
	const TCHAR* const RatedVerb = TEXT("http://id.tincanapi.com/verb/rated");
	const TCHAR* const CompleteVerb = TEXT("http://activitystrea.ms/schema/1.0/complete");
	const TCHAR* const InteractionType = TEXT("http://adlnet.gov/expapi/activities/cmi.interaction");

	void SetVerb(FVRxAPIStatement& S, const TCHAR* Id, const TCHAR* Display)
	{
		S.verb.id = Id;
		S.verb.display.Add(English, Display);
	}

	// Parents are appended in the order of the calls. Question statements therefore list the main
	// activity first and the quiz second.
	void AddParent(FVRxAPIStatement& S, const FString& Id)
	{
		FVRxAPIContextActivitiesGroupingItem Item;
		Item.id = Id;
		Item.objectType = TEXT("Activity");
		S.context.contextActivities.parent.Add(Item);
	}

	FString MainActivityIRI()
	{
		return FVornicxAPI::ActivityIRIBase() + FVornicxAPI::Get().GetMainActivityGUID();
	}
}

// The IRI is built as main activity, quiz type, then the owner node's GUID as 32 lower-case hex
// digits without hyphens. Without a valid node the last part is empty and the IRI ends in a slash.
FString UVornicQuizWidget::GetQuizActivityIRI() const
{
	const FString Kind = IsValid(QuizData) ? QuizData->Type.ToLower() : FString();
	const AVornicTransformNode* Node = IsValid(QuizOwner) ? QuizOwner->OwnerNode : nullptr;
	const FString Key = IsValid(Node) ? Node->GetEntityGuid().Guid.ToString(EGuidFormats::Digits).ToLower() : FString();
	return VornicQuizStatements::MainActivityIRI() + TEXT("/") + FVornicxAPI::ToActivitySegment(Kind) + TEXT("/") + Key;
}

// The id hangs on the wording of the question, so a reworded question can be reported as a
// different activity.
FString UVornicQuizWidget::GetQuestionActivityIRI(const FString& QuestionText) const
{
	// What an IRI path segment may not hold is percent-encoded ("Red Car" still becomes "red-car").
	return GetQuizActivityIRI() + TEXT("/") + FVornicxAPI::ToActivitySegment(QuestionText);
}

// Ids must be unique within one question, so the caller passes the same Used set for all its
// options. Two options "Red Car" give "red-car" and "red-car-2".
FString UVornicQuizWidget::MakeChoiceId(const FString& Text, TSet<FString>& Used)
{
	// White space of every kind (blanks, tabs, line breaks, no-break spaces) becomes "-"; brackets
	// are percent-encoded, since responses and patterns join ids with "[,]".
	FString Id;
	Id.Reserve(Text.Len());
	for (const TCHAR Char : Text.ToLower())
	{
		if (FChar::IsWhitespace(Char))
		{
			Id.AppendChar(TEXT('-'));
		}
		else if (Char == TEXT('['))
		{
			Id += TEXT("%5B");
		}
		else if (Char == TEXT(']'))
		{
			Id += TEXT("%5D");
		}
		else
		{
			Id.AppendChar(Char);
		}
	}
	FString Chosen = Id;
	// The number is put on the plain Id and not on the last try, so suffixes do not pile up: a
	// third "Red Car" becomes "red-car-3". If an option "Red Car 2" has already taken "red-car-2",
	// the next duplicate moves on to 3 as well.
	for (int32 Number = 2; Used.Contains(Chosen); ++Number)
	{
		Chosen = FString::Printf(TEXT("%s-%d"), *Id, Number);
	}
	Used.Add(Chosen);
	return Chosen;
}

bool UVornicQuizWidget::ShouldWriteOrganizationID() const
{
	return FVornicxAPI::FindOrganization(this).IsSet();
}

int32 UVornicQuizWidget::GetOrganizationID() const
{
	// -1 stands for no organization. ShouldWriteOrganizationID tells the two cases apart without
	// relying on that number.
	return FVornicxAPI::FindOrganization(this).Get(-1);
}

// With bChain the completion of this statement sends the next one from the queue. Without it the
// statement stands alone.
void UVornicQuizWidget::SendStatement(const FVRxAPIStatement& Statement, bool bChain)
{
	const TSharedPtr<FxAPICommand> Command = MakeShared<FxAPICommand>();
	Command->Statement = Statement;
	// The callback is stored inside the command, so a shared pointer captured there would make the
	// command keep itself alive. The weak one is pinned when the answer arrives.
	const TWeakPtr<FxAPICommand> Sent = Command;
	const FString Verb = Statement.verb.display.FindRef(VornicQuizStatements::English);
	// Held weakly: a destroyed widget is not called, and its remaining statements go with it.
	Command->OnComplete.BindWeakLambda(this, [this, Sent, Verb, bChain] {
		if (const TSharedPtr<FxAPICommand> Done = Sent.Pin(); Done && !Done->bStored)
		{
			++FailedStatements;
			UE_LOG(LogVornicQuizStatements, Warning, TEXT("Quiz \"%s\": the learning record store did not take the \"%s\" statement (HTTP %d)"),
				IsValid(QuizData) ? *QuizData->Title : TEXT(""), *Verb, Done->ResponseCode);
		}
		// The chain moves on whether or not the statement was stored. One refused statement is
		// counted and logged but does not hold back the rest or the final "completed".
		if (bChain)
		{
			OnQuizAnswerSuccess();
		}
	});
	FVornicxAPI::Get().RequestxAPI(Command);
}

void UVornicQuizWidget::ProcessxAPIQuizStart()
{
	using namespace VornicQuizStatements;
	FVRxAPIStatement S;
	SetVerb(S, AttemptedVerb, TEXT("attempted"));
	S.object.definition.name.Add(English, IsValid(QuizData) ? QuizData->Title : FString());
	S.object.id = GetQuizActivityIRI();
	AddParent(S, MainActivityIRI());
	// Not chained: the queue is empty at the start, so a chained answer would go straight to
	// ProcessxAPIQuizFinish and report the quiz as completed.
	SendStatement(S, false);
}

void UVornicQuizWidget::ProcessxAPIQuizAnswers()
{
	using namespace VornicQuizStatements;
	// FillxAPIChoicesData adds to this sum question by question, so without the reset a second
	// finish would build on the first one's score.
	QuizScoreSum = 0.0;
	const int32 Count = AnswersWidgetSwitcher ? AnswersWidgetSwitcher->GetChildrenCount() : 0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		UVornicQuestionWidget* QW = Cast<UVornicQuestionWidget>(AnswersWidgetSwitcher->GetChildAt(Index));
		const UVornicQuestion* Q = IsValid(QW) ? QW->Data : nullptr;
		if (!IsValid(Q))
		{
			continue;
		}
		FVRxAPIStatement S;
		S.object.definition.name.Add(English, Q->Text);
		S.object.id = GetQuestionActivityIRI(Q->Text);
		S.object.objectType = TEXT("Activity");
		FVornicxAPI::AddAttemptAndOrganization(this, S.object.definition);
		switch (Q->Type)
		{
		case EQuestionType::eSCENE_NODE_MULTI_CHOICE:
			ProcessxAPIInteractiveData(QW, S);
			break;
		case EQuestionType::eSTAR_RATING:
			ProcessxAPIRatingData(QW, S);
			break;
		case EQuestionType::eMULTI_CHOICE:
			ProcessxAPIMultiChoiceData(QW, S);
			break;
		default:
			break;
		}
		AddParent(S, MainActivityIRI());
		AddParent(S, GetQuizActivityIRI());
		StatementQueue.Enqueue(MoveTemp(S));
	}
	// Sending starts after the loop has built every statement, so QuizScoreSum is final before
	// ProcessxAPIQuizFinish reads it. With an empty queue this call sends "completed" directly.
	OnQuizAnswerSuccess();
}

void UVornicQuizWidget::ProcessxAPIMultiChoiceData(UVornicQuestionWidget* QW, FVRxAPIStatement& S)
{
	using namespace VornicQuizStatements;
	S.object.definition.interactionType = TEXT("choice");
	S.object.definition.type = InteractionType;
	SetVerb(S, AnsweredVerb, TEXT("answered"));
	// Maps an answer object to its pair of choice id and shown text. Options that are not text
	// answers get no entry, and FillxAPIChoicesData then leaves them out of choices, response and
	// pattern.
	FChoiceMap Choices;
	TSet<FString> Used;
	for (UVornicAnswer* Option : QW->Data->Options)
	{
		if (const UVornicTextAnswer* Text = Cast<UVornicTextAnswer>(Option); IsValid(Text))
		{
			Choices.Add(Option, TPair<FString, FString>(MakeChoiceId(Text->Text, Used), Text->Text));
		}
	}
	FillxAPIChoicesData(QW, S, Choices);
}

void UVornicQuizWidget::ProcessxAPIInteractiveData(UVornicQuestionWidget* QW, FVRxAPIStatement& S)
{
	using namespace VornicQuizStatements;
	S.object.definition.interactionType = TEXT("choice");
	S.object.definition.type = InteractionType;
	SetVerb(S, AnsweredVerb, TEXT("answered"));
	FChoiceMap Choices;
	TSet<FString> Used;
	for (UVornicAnswer* Option : QW->Data->Options)
	{
		const UVornicSceneNodeAnswer* Answer = Cast<UVornicSceneNodeAnswer>(Option);
		// An option whose node can't be resolved in the scene is left out, since its id and text
		// both come from the node's name.
		if (const AVornicTransformNode* Node = IsValid(Answer) ? QW->ResolveNode(Answer->NodeID) : nullptr)
		{
			Choices.Add(Option, TPair<FString, FString>(MakeChoiceId(Node->GetNodeName(), Used), Node->GetNodeName()));
		}
	}
	FillxAPIChoicesData(QW, S, Choices);
}

void UVornicQuizWidget::ProcessxAPIRatingData(UVornicQuestionWidget* QW, FVRxAPIStatement& S)
{
	using namespace VornicQuizStatements;
	SetVerb(S, RatedVerb, TEXT("rated"));
	S.object.definition.type = InteractionType;
	S.object.definition.interactionType = TEXT("numeric");
	if (const UVornicRatingAnswer* Rating = Cast<UVornicRatingAnswer>(QW->SelectedAnswer); IsValid(Rating))
	{
		S.result.response = FString::Printf(TEXT("%d"), Rating->Rate);
		// A numeric pattern is a range, minimum[:]maximum. Three of five stars give the response
		// "3" and the pattern "0[:]5", so no rating within the row counts as wrong.
		S.object.definition.correctResponsesPattern.Add(FString::Printf(TEXT("0[:]%d"), Rating->NumberOfStars));
	}
	else
	{
		// No star was picked, so there is no answer object to ask. The response is 0 and the
		// number of stars comes from the question.
		S.result.response = TEXT("0");
		S.object.definition.correctResponsesPattern.Add(FString::Printf(TEXT("0[:]%d"), QW->Data->NumberOfStars));
	}
}

void UVornicQuizWidget::FillxAPIChoicesData(UVornicQuestionWidget* QW, FVRxAPIStatement& S, const FChoiceMap& Choices)
{
	const UVornicQuestion* Q = IsValid(QW) ? QW->Data : nullptr;
	if (!IsValid(Q))
	{
		return;
	}
	// In a survey nothing is right or wrong: success, score and correct patterns stay unset, while
	// choices and response are still written.
	const bool bGraded = !IsSurvey();
	TArray<FString> Picked;
	// Walking the options, not the selection, puts the picked ids in option order. AllCorrect is
	// built in the same order, so a fully correct response equals its pattern as text.
	for (UVornicAnswer* Option : Q->Options)
	{
		if (const TPair<FString, FString>* Choice = Choices.Find(Option); Choice && QW->SelectedAnswers.Contains(Option))
		{
			Picked.Add(Choice->Key);
		}
	}
	S.result.response = FString::Join(Picked, TEXT("[,]"));
	if (bGraded)
	{
		S.result.success = QW->IsAnsweredCorrectly() ? 1 : 0;
		QuizScoreSum += Q->GetScore();
	}
	TArray<FString> AllCorrect;
	for (UVornicAnswer* Option : Q->Options)
	{
		const TPair<FString, FString>* Choice = Choices.Find(Option);
		if (!Choice)
		{
			continue;
		}
		FVRxAPIObjectDefinitionChoicesItem Item;
		Item.id = Choice->Key;
		Item.description.Add(VornicQuizStatements::English, Choice->Value);
		S.object.definition.choices.Add(Item);
		if (bGraded && IsValid(Option) && Option->CorrectAnswer)
		{
			// With correct options "red" and "blue", eALL gives one pattern "red[,]blue", so both
			// are required. The other modes give two patterns, "red" and "blue", and either one
			// will match.
			if (Q->GradingMode == EQuestionGradingMode::eALL)
			{
				AllCorrect.Add(Choice->Key);
			}
			else
			{
				S.object.definition.correctResponsesPattern.Add(Choice->Key);
			}
		}
	}
	if (!AllCorrect.IsEmpty())
	{
		S.object.definition.correctResponsesPattern.Add(FString::Join(AllCorrect, TEXT("[,]")));
	}
}

// The pump of the queue: it sends one statement, and that statement's completion calls it again.
// When nothing is left it ends the run with "completed".
void UVornicQuizWidget::OnQuizAnswerSuccess()
{
	FVRxAPIStatement Next;
	if (StatementQueue.Dequeue(Next))
	{
		SendStatement(Next, true);
		return;
	}
	ProcessxAPIQuizFinish();
}

void UVornicQuizWidget::ProcessxAPIQuizFinish()
{
	using namespace VornicQuizStatements;
	FVRxAPIStatement S;
	S.object.definition.name.Add(English, IsValid(QuizData) ? QuizData->Title : FString());
	S.object.id = GetQuizActivityIRI();
	S.result.duration = FVornicxAPI::ConvertToIsoTime(FMath::Abs(int64(QuizElapsedSeconds)));
	FVornicxAPI::AddAttemptAndOrganization(this, S.object.definition);
	const int32 Count = IsValid(QuizData) ? QuizData->Questions.Num() : 0;
	// A quiz without questions has no score to state (Sum / 0 is not a number).
	if (!IsSurvey() && Count > 0)
	{
		S.result.score.min = 0.0f;
		S.result.score.max = float(Count);
		S.result.score.raw = float(QuizScoreSum);
		// A sum of 3 over 4 questions gives raw 3, scaled 0.75 and success. Exactly half, 2 of 4,
		// still passes.
		S.result.score.scaled = float(QuizScoreSum / double(Count));
		S.result.success = QuizScoreSum >= double(Count) * 0.5 ? 1 : 0;
	}
	AddParent(S, MainActivityIRI());
	SetVerb(S, CompleteVerb, TEXT("completed"));
	// Not chained: a chained completion would find the queue empty and send "completed" again,
	// without end.
	SendStatement(S, false);
}
