// Quiz nodes: the panel size and the question list with its style, questions and answers.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Data/VornicData.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "Quiz.pb.h"
#include "SceneNodes.pb.h"
#include "DEZ/Quiz/VornicQuizNode.h"

using VornicWriterConvert::ToUtf8;

namespace
{
	const char* GradingText(EQuestionGradingMode Mode)
	{
		switch (Mode)
		{
		case EQuestionGradingMode::eALL:
			return "All";
		case EQuestionGradingMode::eANY:
			return "Any";
		default:
			return "Single";
		}
	}

	template <typename TAnswer>
	VornicProtoBuf::Choice& AddChoice(const TAnswer& Answer, VornicProtoBuf::MultichoiceQuestionData& Out)
	{
		VornicProtoBuf::Choice& Choice = *Out.add_choices();
		Choice.set_guid(ToUtf8(VornicProtobufWriter::RemapGuid(Answer.GUID)));
		Choice.set_label(ToUtf8(Answer.label));
		Choice.set_correctanswer(Answer.CorrectAnswer);
		Choice.set_mark(double(Answer.Mark));
		return Choice;
	}
}

bool VornicProtobufWriter::ProcessQuiz(AVornicQuizNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* /*Graph*/)
{
	VornicProtoBuf::NodeQuiz& Out = *Record->mutable_nodequiz();
	Out.set_width(double(Node->PanelSize.X));
	Out.set_height(double(Node->PanelSize.Y));
	const UVornicQuestionList* List = Node->QuizData;
	if (!IsValid(List))
	{
		return true;
	}
	VornicProtoBuf::QuestionList& Quiz = *Out.mutable_quizdata();
	Quiz.set_title(ToUtf8(List->Title));
	Quiz.set_type(ToUtf8(List->Type));
	Quiz.set_image(ToUtf8(List->ImageFile));
	Quiz.set_timelimit(List->timeLimit);
	Quiz.set_showcorrectanswers(List->bShowCorrectAnswers);
	Quiz.set_showfinalmark(List->bShowFinalMark);
	if (List->MarkVariable.IsValid())
	{
		Quiz.set_markvariableid(ToUtf8(RemapGuid(List->MarkVariable)));
	}
	const FQuizStyle Style = List->Style ? *List->Style : FQuizStyle();
	VornicProtoBuf::QuizStyle& Looks = *Quiz.mutable_style();
	VornicWriterConvert::WriteColor(Style.PrimaryColor, *Looks.mutable_primarycolor());
	VornicWriterConvert::WriteColor(Style.SecondaryColor, *Looks.mutable_secondarycolor());
	VornicWriterConvert::WriteColor(Style.BorderColor, *Looks.mutable_bordercolor());
	VornicWriterConvert::WriteColor(Style.BackgroundColor, *Looks.mutable_backgroundcolor());
	Looks.set_backgroundalpha(double(Style.BackgroundAlpha));
	for (const TPair<FString, UVornicQuestion*>& Entry : List->Questions)
	{
		const UVornicQuestion* Question = Entry.Value;
		if (!IsValid(Question))
		{
			continue;
		}
		VornicProtoBuf::Question& Written = *Quiz.add_questions();
		Written.set_id(ToUtf8(Entry.Key));
		Written.set_text(ToUtf8(Question->Text));
		Written.set_glow(Question->bGlow);
		for (const FVornicGUID& Attached : Question->AttachedNodes)
		{
			Written.add_attachednodes(ToUtf8(RemapGuid(Attached)));
		}
		if (Question->Type == EQuestionType::eSTAR_RATING)
		{
			Written.mutable_starrating()->set_numberofstart(Question->NumberOfStars);
			continue;
		}
		VornicProtoBuf::MultichoiceQuestionData& Choices = *Written.mutable_multichoice();
		const bool bSceneNodes = Question->Type == EQuestionType::eSCENE_NODE_MULTI_CHOICE;
		Choices.set_choicetype(bSceneNodes ? "SceneNode" : "Text");
		Choices.set_gradingmode(GradingText(Question->GradingMode));
		Choices.set_usemarks(Question->bUseMarks && Question->GradingMode == EQuestionGradingMode::eANY);
		for (UObject* Option : Question->Options)
		{
			if (const auto* NodeAnswer = bSceneNodes ? Cast<UVornicSceneNodeAnswer>(Option) : nullptr)
			{
				AddChoice(*NodeAnswer, Choices).mutable_scenenodechoice()->set_nodeid(ToUtf8(RemapGuid(NodeAnswer->NodeID)));
			}
			else if (const auto* Text = !bSceneNodes ? Cast<UVornicTextAnswer>(Option) : nullptr)
			{
				AddChoice(*Text, Choices).mutable_textchoice()->set_text(ToUtf8(Text->Text));
			}
		}
	}
	return true;
}
