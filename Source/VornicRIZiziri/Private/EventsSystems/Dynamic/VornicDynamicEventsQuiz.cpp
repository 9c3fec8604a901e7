#include "EventsSystems/Dynamic/VornicDynamicEventsQuiz.h"

#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "DEZ/Quiz/VornicQuizNode.h"

// Binds this node's reflected handler to the notification, or takes the binding away; binding twice
// binds once.
#define VORNIC_SWITCH_BINDING(Notification, bEnable, Handler) \
	((bEnable) ? (Notification).AddUniqueDynamic(this, Handler) : (Notification).RemoveDynamic(this, Handler))

namespace
{
	// The quiz node named by the scene-node value of input 1, or null (a query, another value or a
	// node of another class names none).
	AVornicQuizNode* ReadQuizNode(const UVornicDynamicEvent& Event)
	{
		if (Event.InputPorts.Num() < 2)
		{
			return nullptr;
		}
		const FSceneNodeData* Node = DynamicDataAs<FSceneNodeData>(Event.GetInputPortStaticData(1), EDynamicPortDataType::eSceneNode);
		AVornicQuizNode* Quiz = Node && Event.Data ? Event.Data->GetUObjectEntity<AVornicQuizNode>(Node->GetGUID()) : nullptr;
		return VornicIsLive(Quiz) ? Quiz : nullptr;
	}

	// The text of input 2 when it holds a string; empty otherwise.
	FString ReadQuestionText(const UVornicDynamicEvent& Event)
	{
		const FStringData* Text = Event.InputPorts.Num() >= 3 ? DynamicDataAs<FStringData>(Event.GetInputPortStaticData(2), EDynamicPortDataType::eString) : nullptr;
		return Text ? Text->Value : FString();
	}

	// The chosen-question kinds: the quiz node, the question's ID and the question of that ID.
	template <typename TEvent>
	void ReadChosenQuestion(TEvent& Event)
	{
		if (!Event.BeginStaticPass())
		{
			return;
		}
		AVornicQuizNode* Quiz = ReadQuizNode(Event);
		Event.QuizNode = Quiz;
		// Without a value on input 2 no question is chosen.
		if (!Quiz || Event.InputPorts.Num() < 3 || !Event.GetInputPortStaticData(2).IsValid())
		{
			return;
		}
		Event.QuestionId = ReadQuestionText(Event);
		Event.Question = Quiz->GetQuestion(Event.QuestionId);
	}

	FVornicDynamicDataPtr QuizValue(const AVornicQuizNode& Quiz)
	{
		return MakeDynamicData<FSceneNodeData>(Quiz.GetEntityGuid());
	}

	// The chosen question was shown or left: the quiz node and the ID as the node was given it.
	template <typename TEvent>
	void FireChosenQuestion(TEvent& Event)
	{
		if (const AVornicQuizNode* Quiz = Event.QuizNode.Get(); VornicIsLive(Quiz))
		{
			Event.TriggerWithValues({QuizValue(*Quiz), MakeDynamicData<FStringData>(Event.QuestionId)});
		}
	}

	// The quiz-wide kinds: the quiz node and, with a filter, the question ID it lets through.
	template <typename TEvent>
	bool ReadQuiz(TEvent& Event)
	{
		if (!Event.BeginStaticPass())
		{
			return false;
		}
		Event.QuizNode = ReadQuizNode(Event);
		return true;
	}

	// The live quiz node when the question passes the filter (empty lets every question through).
	AVornicQuizNode* Admit(const TWeakObjectPtr<AVornicQuizNode>& QuizNode, const FString& Filter, const UVornicQuestion* Question)
	{
		AVornicQuizNode* Quiz = QuizNode.Get();
		if (!VornicIsLive(Question) || !VornicIsLive(Quiz))
		{
			return nullptr;
		}
		return Filter.IsEmpty() || Question->ID.Equals(Filter, ESearchCase::IgnoreCase) ? Quiz : nullptr;
	}
}

// Pre and post question ------------------------------------------------------------------------------

void UVornicDynamicEventPreQuestion::StaticPass()
{
	ReadChosenQuestion(*this);
}

void UVornicDynamicEventPreQuestion::Enable(bool bEnable)
{
	if (UVornicQuestion* Watched = Question.Get(); VornicIsLive(Watched))
	{
		VORNIC_SWITCH_BINDING(Watched->OnPreQuestion, bEnable, &UVornicDynamicEventPreQuestion::OnPreQuestion);
	}
}

void UVornicDynamicEventPreQuestion::OnPreQuestion()
{
	FireChosenQuestion(*this);
}

void UVornicDynamicEventPostQuestion::StaticPass()
{
	ReadChosenQuestion(*this);
}

void UVornicDynamicEventPostQuestion::Enable(bool bEnable)
{
	if (UVornicQuestion* Watched = Question.Get(); VornicIsLive(Watched))
	{
		VORNIC_SWITCH_BINDING(Watched->OnPostQuestion, bEnable, &UVornicDynamicEventPostQuestion::OnPostQuestion);
	}
}

void UVornicDynamicEventPostQuestion::OnPostQuestion()
{
	FireChosenQuestion(*this);
}

// Every question of a quiz -------------------------------------------------------------------------

void UVornicDynamicEventQuizPreQuestion::StaticPass()
{
	if (ReadQuiz(*this))
	{
		QuestionIdFilter = ReadQuestionText(*this);
	}
}

void UVornicDynamicEventQuizPreQuestion::Enable(bool bEnable)
{
	if (AVornicQuizNode* Watched = QuizNode.Get(); VornicIsLive(Watched))
	{
		VORNIC_SWITCH_BINDING(Watched->OnQuizPreQuestion, bEnable, &UVornicDynamicEventQuizPreQuestion::OnQuizPreQuestion);
	}
}

void UVornicDynamicEventQuizPreQuestion::OnQuizPreQuestion(UVornicQuestion* InQuestion)
{
	if (const AVornicQuizNode* Quiz = Admit(QuizNode, QuestionIdFilter, InQuestion))
	{
		TriggerWithValues({QuizValue(*Quiz), MakeDynamicData<FStringData>(InQuestion->ID)});
	}
}

void UVornicDynamicEventQuizPostQuestion::StaticPass()
{
	if (ReadQuiz(*this))
	{
		QuestionIdFilter = ReadQuestionText(*this);
	}
}

void UVornicDynamicEventQuizPostQuestion::Enable(bool bEnable)
{
	if (AVornicQuizNode* Watched = QuizNode.Get(); VornicIsLive(Watched))
	{
		VORNIC_SWITCH_BINDING(Watched->OnQuizPostQuestion, bEnable, &UVornicDynamicEventQuizPostQuestion::OnQuizPostQuestion);
	}
}

void UVornicDynamicEventQuizPostQuestion::OnQuizPostQuestion(UVornicQuestion* InQuestion)
{
	const AVornicQuizNode* Quiz = Admit(QuizNode, QuestionIdFilter, InQuestion);
	if (!Quiz)
	{
		return;
	}
	TriggerWithValues({
		QuizValue(*Quiz),
		MakeDynamicData<FStringData>(InQuestion->ID),
		MakeDynamicData<FStringData>(AnswersToText(InQuestion->SelectedAnswers)),
		MakeDynamicData<FStringData>(AnswersToText(InQuestion->GetCorrectOptions())),
		MakeDynamicData<FDoubleData>(InQuestion->GetScore() * 100.0),
		MakeDynamicData<FBooleanData>(InQuestion->IsAnsweredRight()),
	});
}

FString UVornicDynamicEventQuizPostQuestion::AnswersToText(const TArray<UVornicAnswer*>& Answers) const
{
	FString Joined;
	for (const UVornicAnswer* Answer : Answers)
	{
		if (!VornicIsLive(Answer))
		{
			continue;
		}
		FString Label;
		if (const UVornicTextAnswer* Text = Cast<const UVornicTextAnswer>(Answer))
		{
			Label = Text->Text;
		}
		else if (const UVornicSceneNodeAnswer* NodeAnswer = Cast<const UVornicSceneNodeAnswer>(Answer))
		{
			const AVornicTransformNode* Node = Data ? Data->GetUObjectEntity<AVornicTransformNode>(NodeAnswer->NodeID) : nullptr;
			Label = VornicIsLive(Node) ? Node->GetNodeName() : FString();
		}
		if (Label.IsEmpty())
		{
			continue;
		}
		if (!Joined.IsEmpty())
		{
			Joined += TEXT(", ");
		}
		Joined += Label;
	}
	return Joined;
}

// Quiz submitted -----------------------------------------------------------------------------------

void UVornicDynamicEventQuizSubmitted::StaticPass()
{
	ReadQuiz(*this);
}

void UVornicDynamicEventQuizSubmitted::Enable(bool bEnable)
{
	if (AVornicQuizNode* Watched = QuizNode.Get(); VornicIsLive(Watched))
	{
		VORNIC_SWITCH_BINDING(Watched->OnQuizSubmitted, bEnable, &UVornicDynamicEventQuizSubmitted::OnQuizSubmitted);
	}
}

void UVornicDynamicEventQuizSubmitted::OnQuizSubmitted()
{
	if (const AVornicQuizNode* Quiz = QuizNode.Get(); VornicIsLive(Quiz))
	{
		TriggerWithValues({QuizValue(*Quiz), MakeDynamicData<FDoubleData>(Quiz->FinalMark)});
	}
}
