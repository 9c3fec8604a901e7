/*
 * Builds the page for one quiz question and keeps track of what the viewer has selected on it.
 * SetData creates the answer buttons or the star row; for scene node questions it subscribes to
 * the question's pre and post events instead, so that nodes in the scene take the clicks while the
 * page is active. Clicks from buttons, stars and nodes all end in SelectedAnswers, which
 * NotifySelectionChanged copies to the question before the quiz updates its mark.
 * RevealCorrectAnswers then stops button and node clicks and shows which answers were right, and
 * ShowQuestion hides or restores the marks on nodes as pages change.
 */
#include "GUI/Quiz/VornicQuestionWidget.h"

#include "Actions/VornicActionSceneStateComponent.h"
#include "Components/TextBlock.h"
#include "Components/UniformGridPanel.h"
#include "Components/UniformGridSlot.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "UObject/UObjectGlobals.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "Data/VornicData.h"
#include "Engine/Font.h"
#include "Engine/World.h"
#include "GUI/Quiz/VornicQuizGUIActor.h"
#include "GUI/Quiz/VornicQuizWidget.h"
#include "GUI/Quiz/VornicStarRatingWidget.h"
#include "GUI/Quiz/VornicTextAnswerButton.h"
#include "Managers/VornicLanguageManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace VornicQuestionPage
{
	const TCHAR* const AnswerButtonPath = TEXT("WidgetBlueprint'/Game/VornicGUI/Quiz/VornicAnswerButton.VornicAnswerButton_C'");
	const TCHAR* const StarRatingPath = TEXT("WidgetBlueprint'/Game/VornicGUI/Quiz/VornicStarRatingUI.VornicStarRatingUI_C'");

	bool IsLive(const UObject* Object)
	{
		return IsValid(Object);
	}

	bool IsLiveAndCorrect(const UVornicAnswer* Answer)
	{
		return IsValid(Answer) && Answer->CorrectAnswer;
	}

	// A text block takes the font at its own size, with the font's typeface and no outline.
	void ApplyFont(UTextBlock* Text, UFont* Font)
	{
		if (Text)
		{
			// The size is read from the font still in place, so a new font changes the typeface
			// and not the layout size.
			Text->SetFont(FSlateFontInfo(Font, Text->GetFont().Size, Font ? Font->LegacyFontName : NAME_None));
		}
	}
}

UVornicQuestionWidget::UVornicQuestionWidget()
{
	// Class defaults are made while classes register; only real pages look their children up.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		// LoadClass gives null when the asset cannot be loaded. SetData then falls back to the
		// native widget class.
		AnswerButtonClass = LoadClass<UVornicTextAnswerButton>(nullptr, VornicQuestionPage::AnswerButtonPath);
		StarRatingClass = LoadClass<UVornicStarRatingWidget>(nullptr, VornicQuestionPage::StarRatingPath);
	}
}

// Nodes are looked up by key at each use instead of being cached, so one that no longer exists
// yields null and callers skip it.
AVornicTransformNode* UVornicQuestionWidget::ResolveNode(const FVornicGUID& Key) const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Registry = State ? State->GetVornicData() : nullptr;
	// The package index is checked before the lookup: with 3 packages, 0 to 2 pass, while -1 and 3
	// give null.
	if (!Registry || !Key.IsValid() || Key.PackageID < 0 || Key.PackageID >= Registry->GetPackages().Num())
	{
		return nullptr;
	}
	AVornicTransformNode* Node = Registry->GetUObjectEntity<AVornicTransformNode>(Key);
	return IsValid(Node) ? Node : nullptr;
}

// Call it once per page: answer widgets are added to the container and to AnswerButtons without
// clearing earlier ones, so a second call would append a second set.
void UVornicQuestionWidget::SetData(UVornicQuestion* Question, const TSharedPtr<FQuizStyle>& Style, TWeakObjectPtr<UVornicQuizWidget> InQuizWidget)
{
	Data = Question;
	QuizWidget = InQuizWidget;
	// Data has already been stored at this point, even if it is invalid, which is why the other
	// methods test it again before use.
	if (!IsValid(Question))
	{
		return;
	}
	// Without a style, the texts and stars take the colours of a default FQuizStyle.
	const FQuizStyle Looks = Style ? *Style : FQuizStyle();
	if (QuestionText)
	{
		QuestionText->SetColorAndOpacity(FSlateColor(Looks.PrimaryColor));
		const UWorld* World = GetWorld();
		const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		const UVornicLanguageManager* Language = State ? State->LanguageManagerInstance : nullptr;
		QuestionText->SetText(FText::FromString(IsValid(Language) ? Language->Translate(Question->Text) : Question->Text));
	}
	if (QuestionID)
	{
		QuestionID->SetColorAndOpacity(FSlateColor(Looks.SecondaryColor));
		QuestionID->SetText(FText::FromString(Question->ID + TEXT(". ")));
	}
	if (Question->bGlow)
	{
		// The unique form of binding keeps a handler from being registered twice on the same
		// question.
		Question->OnPreQuestion.AddUniqueDynamic(this, &UVornicQuestionWidget::GlowAttachedNodes);
		Question->OnPostQuestion.AddUniqueDynamic(this, &UVornicQuestionWidget::UnGlowAttachedNodes);
	}
	switch (Question->Type)
	{
	case EQuestionType::eSCENE_NODE_MULTI_CHOICE:
		// No widgets are created for this type. The nodes are armed when the question begins and
		// released when it ends.
		Question->OnPreQuestion.AddUniqueDynamic(this, &UVornicQuestionWidget::SetupInteractiveQuestion);
		Question->OnPostQuestion.AddUniqueDynamic(this, &UVornicQuestionWidget::DisableInteractiveQuestion);
		break;
	case EQuestionType::eSTAR_RATING:
	{
		UClass* RowClass = StarRatingClass ? StarRatingClass : UVornicStarRatingWidget::StaticClass();
		UVornicStarRatingWidget* Row = CreateWidget<UVornicStarRatingWidget>(this, RowClass);
		if (!Row)
		{
			break;
		}
		Row->SetData(Question->NumberOfStars, Looks.PrimaryColor);
		Row->RatingClickedEvent.AddUniqueDynamic(this, &UVornicQuestionWidget::OnRatingButtonClicked);
		if (AnswersContainer)
		{
			if (UUniformGridSlot* Cell = AnswersContainer->AddChildToUniformGrid(Row, 0, 0))
			{
				Cell->SetHorizontalAlignment(HAlign_Center);
				Cell->SetVerticalAlignment(VAlign_Center);
			}
		}
		break;
	}
	case EQuestionType::eMULTI_CHOICE:
	{
		if (Question->Options.IsEmpty())
		{
			break;
		}
		// A panel wider than high lays the answers out in two columns; without a quiz node, one.
		const UVornicQuizWidget* Quiz = QuizWidget.Get();
		const AVornicQuizGUIActor* Panel = Quiz ? Quiz->QuizOwner : nullptr;
		const AVornicQuizNode* Node = IsValid(Panel) ? Cast<AVornicQuizNode>(Panel->OwnerNode) : nullptr;
		// The comparison is strict, so a square panel gets one column.
		const bool bTwoColumns = Node && Node->PanelSize.X > Node->PanelSize.Y;
		UClass* ButtonClass = AnswerButtonClass ? AnswerButtonClass : UVornicTextAnswerButton::StaticClass();
		for (int32 Index = 0; Index < Question->Options.Num(); ++Index)
		{
			UVornicTextAnswer* Answer = Cast<UVornicTextAnswer>(Question->Options[Index]);
			// An option that is not a text answer gets no button, but Index still advances, so its
			// grid cell stays empty.
			if (!IsValid(Answer))
			{
				continue;
			}
			UVornicTextAnswerButton* Button = CreateWidget<UVornicTextAnswerButton>(this, ButtonClass);
			if (!Button)
			{
				continue;
			}
			Button->SetData(Answer, QuizWidget);
			Button->ApplyStyle(Style);
			AnswerButtons.Add(Button);
			if (AnswersContainer)
			{
				// In two columns the cells fill row by row: index 3 goes to row 1, column 1. In
				// one column it goes to row 3, column 0.
				const int32 Column = bTwoColumns ? Index % 2 : 0;
				const int32 Row = bTwoColumns ? Index / 2 : Index;
				if (UUniformGridSlot* Cell = AnswersContainer->AddChildToUniformGrid(Button, Row, Column))
				{
					Cell->SetHorizontalAlignment(HAlign_Fill);
					Cell->SetVerticalAlignment(VAlign_Top);
				}
			}
			Button->AnswerClickedEvent.AddUniqueDynamic(this, &UVornicQuestionWidget::OnAnswerButtonClicked);
		}
		break;
	}
	default:
		break;
	}
}

void UVornicQuestionWidget::OnAnswerButtonClicked(UVornicTextAnswerButton* ClickedButton)
{
	// Once the answers are revealed the selection is frozen, so late clicks change neither the
	// marks nor the score.
	if (bRevealed || !IsValid(ClickedButton) || !IsValid(Data))
	{
		return;
	}
	UVornicAnswer* Answer = ClickedButton->Data;
	// With eALL each click toggles one answer and several can be held. In the other modes a click
	// replaces the whole selection.
	if (Data->GradingMode == EQuestionGradingMode::eALL)
	{
		if (SelectedAnswers.Contains(Answer))
		{
			ClickedButton->SetChecked(false);
			SelectedAnswers.Remove(Answer);
			// SelectedAnswer follows the most recently added answer still held. After choosing A,
			// B and C, removing C makes it B, while removing A leaves it at C.
			SelectedAnswer = SelectedAnswers.IsEmpty() ? nullptr : SelectedAnswers.Last();
		}
		else
		{
			ClickedButton->SetChecked(true);
			SelectedAnswers.Add(Answer);
			SelectedAnswer = Answer;
		}
	}
	else
	{
		for (UVornicTextAnswerButton* Button : AnswerButtons)
		{
			if (IsValid(Button))
			{
				// The clicked button is set along with the rest, so clicking the chosen answer
				// again keeps it checked instead of clearing it.
				Button->SetChecked(Button == ClickedButton);
			}
		}
		SelectedAnswer = Answer;
		SelectedAnswers = {Answer};
	}
	NotifySelectionChanged();
}

void UVornicQuestionWidget::OnRatingButtonClicked(UVornicStarRatingWidget* ClickedButton)
{
	if (!IsValid(ClickedButton))
	{
		return;
	}
	SelectedAnswer = ClickedButton->Data;
	// The list is replaced and not extended, so a rating holds a single entry however often the
	// viewer changes it.
	SelectedAnswers = {SelectedAnswer};
	NotifySelectionChanged();
}

void UVornicQuestionWidget::NotifySelectionChanged()
{
	if (IsValid(Data))
	{
		// The question gets the selection before the quiz is told, so that code reading it from
		// the question during the mark update does not see the previous choice.
		Data->SelectedAnswers = SelectedAnswers;
	}
	if (UVornicQuizWidget* Quiz = QuizWidget.Get())
	{
		Quiz->UpdateMarkVariable();
	}
}

TArray<AVornicTransformNode*> UVornicQuestionWidget::GetGlowNodes() const
{
	TArray<AVornicTransformNode*> Nodes;
	if (!IsValid(Data))
	{
		return Nodes;
	}
	// For this type the glow goes to the nodes that stand for the options, and AttachedNodes is
	// not consulted.
	if (Data->Type == EQuestionType::eSCENE_NODE_MULTI_CHOICE)
	{
		for (UVornicAnswer* Option : Data->Options)
		{
			if (const UVornicSceneNodeAnswer* Answer = Cast<UVornicSceneNodeAnswer>(Option); IsValid(Answer))
			{
				if (AVornicTransformNode* Node = ResolveNode(Answer->NodeID))
				{
					Nodes.Add(Node);
				}
			}
		}
		return Nodes;
	}
	for (const FVornicGUID& Key : Data->AttachedNodes)
	{
		if (AVornicTransformNode* Node = ResolveNode(Key))
		{
			Nodes.Add(Node);
		}
	}
	return Nodes;
}

void UVornicQuestionWidget::GlowAttachedNodes()
{
	for (AVornicTransformNode* Node : GetGlowNodes())
	{
		Node->SetGlowing_Internal(true);
		Node->SetNodeHighlight(VornicNodeHighlight::Glow, true, true);
	}
}

void UVornicQuestionWidget::UnGlowAttachedNodes()
{
	// The list is worked out anew, so nodes that have disappeared since the glow began are left
	// out.
	for (AVornicTransformNode* Node : GetGlowNodes())
	{
		Node->SetGlowing_Internal(false);
	}
}

// Gives each option's node a temporary action on Channel1, so that clicking the node selects an
// answer. DisableInteractiveQuestion undoes this, and both maps are keyed by answer so that it can
// find what belongs to each node.
void UVornicQuestionWidget::SetupInteractiveQuestion()
{
	if (!IsValid(Data))
	{
		return;
	}
	for (UVornicAnswer* Option : Data->Options)
	{
		UVornicSceneNodeAnswer* Answer = Cast<UVornicSceneNodeAnswer>(Option);
		AVornicTransformNode* Node = IsValid(Answer) ? ResolveNode(Answer->NodeID) : nullptr;
		if (!Node)
		{
			continue;
		}
		UVornicActionSceneStateComponent* Action = NewObject<UVornicActionSceneStateComponent>(Node, TEXT("EventAnswerAction"));
		Action->SetChannel(TriggerChannel::Channel1);
		Action->SetIsReplicated(true);
		// The node's own click action is set aside intact, to be put back when the page is left.
		if (UVornicActionComponent* Own = Node->GetInteractionComponent(TriggerChannel::Channel1); IsValid(Own) && Own != Action)
		{
			// Has to happen before the temporary action is installed on the same channel. The test
			// against Action keeps the quiz's own action from being stored as the node's original.
			ExistingActions.Add(Answer, Node->TakeInteractionComponent(TriggerChannel::Channel1));
		}
		Node->SetInteractionComponent(Action, TriggerChannel::Channel1);
		FakeActions.Add(Answer, Action);
		// The node carries its answer, which OnNodeAnswerClicked reads back to learn what was
		// chosen.
		Node->SetNodeAnswerData(Answer);
		// Removing earlier bindings first leaves one handler per node when the page is entered
		// again. With two, a single click under eALL would select the answer and at once deselect
		// it.
		Node->OnNodeInteractionEnded.RemoveAll(this);
		Node->OnNodeInteractionEnded.AddUObject(this, &UVornicQuestionWidget::OnNodeAnswerClicked);
	}
}

void UVornicQuestionWidget::DisableInteractiveQuestion()
{
	if (!IsValid(Data))
	{
		return;
	}
	for (UVornicAnswer* Option : Data->Options)
	{
		UVornicSceneNodeAnswer* Answer = Cast<UVornicSceneNodeAnswer>(Option);
		AVornicTransformNode* Node = IsValid(Answer) ? ResolveNode(Answer->NodeID) : nullptr;
		if (!Node)
		{
			continue;
		}
		Node->OnNodeInteractionEnded.RemoveAll(this);
		TWeakObjectPtr<UVornicActionComponent> Own;
		// Taking the entry out of the map lets the next visit store the node's action afresh. If
		// nothing was stored, or the action has since been destroyed, the channel is emptied so
		// that the temporary action does not remain on it.
		if (ExistingActions.RemoveAndCopyValue(Answer, Own) && Own.IsValid())
		{
			Node->SetInteractionComponent(Own.Get(), TriggerChannel::Channel1);
		}
		else
		{
			Node->SetInteractionComponent(nullptr, TriggerChannel::Channel1);
		}
		// The temporary action is removed after the channel has been given its final value, so the
		// channel no longer refers to it.
		if (const TWeakObjectPtr<UVornicActionComponent>* Fake = FakeActions.Find(Answer); Fake && Fake->IsValid())
		{
			Node->RemoveInteractionComp(Fake->Get());
		}
	}
}

// Follows the same selection rules as OnAnswerButtonClicked, but shows the choice on scene nodes
// instead of buttons.
void UVornicQuestionWidget::OnNodeAnswerClicked(AVornicTransformNode* Node, const FInteractionPropagationParamaters& Params)
{
	(void)Params;
	if (!IsValid(Node) || bRevealed || !IsValid(Data))
	{
		return;
	}
	UVornicAnswer* Answer = Node->GetNodeAnswerData();
	if (Data->GradingMode == EQuestionGradingMode::eALL)
	{
		if (SelectedAnswers.Contains(Answer))
		{
			Node->SetSelectedNodeAnswer(false);
			SelectedAnswers.Remove(Answer);
			SelectedAnswer = SelectedAnswers.IsEmpty() ? nullptr : SelectedAnswers.Last();
		}
		else
		{
			Node->SetSelectedNodeAnswer(true);
			SelectedAnswers.Add(Answer);
			SelectedAnswer = Answer;
		}
	}
	else
	{
		// Clearing must come before marking the clicked node, which is among these options; the
		// other way round its new mark would be wiped.
		for (UVornicAnswer* Option : Data->Options)
		{
			const UVornicSceneNodeAnswer* Other = Cast<UVornicSceneNodeAnswer>(Option);
			if (AVornicTransformNode* OtherNode = IsValid(Other) ? ResolveNode(Other->NodeID) : nullptr)
			{
				OtherNode->SetSelectedNodeAnswer(false);
			}
		}
		Node->SetSelectedNodeAnswer(true);
		SelectedAnswer = Answer;
		SelectedAnswers = {Answer};
	}
	NotifySelectionChanged();
}

bool UVornicQuestionWidget::IsAnsweredCorrectly() const
{
	// The question's own rule without marks.
	return IsValid(Data) && Data->IsAnsweredRight();
}

void UVornicQuestionWidget::RevealCorrectAnswers()
{
	if (bRevealed || !IsValid(Data))
	{
		return;
	}
	// Set before the type is examined, so it also holds for questions without a reveal display.
	// From here on ShowQuestion draws the revealed state instead of the plain selection.
	bRevealed = true;
	if (Data->Type == EQuestionType::eSCENE_NODE_MULTI_CHOICE)
	{
		ApplyNodeRevealVisual();
		return;
	}
	if (Data->Type != EQuestionType::eMULTI_CHOICE)
	{
		return;
	}
	// Marks appear beside correct answers under eANY grading, and not in the other modes even if
	// the question uses marks.
	const bool bShowMarks = Data->bUseMarks && Data->GradingMode == EQuestionGradingMode::eANY;
	for (UVornicTextAnswerButton* Button : AnswerButtons)
	{
		if (!IsValid(Button))
		{
			continue;
		}
		UVornicAnswer* Answer = Button->Data;
		// Example: A is correct, B and C are wrong, and B was chosen. A is shown as correct but
		// not selected, B as wrong and selected, and C keeps its look.
		const bool bSelected = SelectedAnswers.Contains(Answer);
		if (VornicQuestionPage::IsLiveAndCorrect(Answer))
		{
			Button->ShowAsCorrectAnswer(true, bSelected);
			if (bShowMarks)
			{
				Button->ShowMark(Answer->Mark);
			}
		}
		else if (bSelected)
		{
			Button->ShowAsCorrectAnswer(false, true);
		}
	}
}

// The result depends on the selection and the correct flags, which clicks no longer alter after
// the reveal, so ShowQuestion can run it again whenever the page returns.
void UVornicQuestionWidget::ApplyNodeRevealVisual()
{
	if (!IsValid(Data))
	{
		return;
	}
	for (UVornicAnswer* Option : Data->Options)
	{
		UVornicSceneNodeAnswer* Answer = Cast<UVornicSceneNodeAnswer>(Option);
		AVornicTransformNode* Node = IsValid(Answer) ? ResolveNode(Answer->NodeID) : nullptr;
		if (!Node)
		{
			continue;
		}
		const bool bSelected = SelectedAnswers.Contains(Answer);
		if (Answer->CorrectAnswer)
		{
			Node->SetSelectedNodeAnswer(true);
			// State2 marks a correct answer that was chosen and State1 one that was missed; State3
			// below marks a wrong choice.
			Node->SetAnswerGlowState(bSelected ? EAnswerGlowState::State2 : EAnswerGlowState::State1);
		}
		else if (bSelected)
		{
			Node->SetSelectedNodeAnswer(true);
			Node->SetAnswerGlowState(EAnswerGlowState::State3);
		}
		else
		{
			Node->SetSelectedNodeAnswer(false);
		}
	}
}

void UVornicQuestionWidget::ShowQuestion(bool bShow)
{
	const UWorld* World = GetWorld();
	// Just scene node questions need this, because their marks sit on nodes in the world and not
	// inside the page.
	if (!IsValid(Data) || Data->Type != EQuestionType::eSCENE_NODE_MULTI_CHOICE || !World || !World->GetGameState<AVornicViewerGameState>())
	{
		return;
	}
	if (bRevealed)
	{
		if (bShow)
		{
			ApplyNodeRevealVisual();
			return;
		}
		// All options are cleared, not just the selected ones, since the reveal also lights
		// correct answers the viewer missed.
		for (UVornicAnswer* Option : Data->Options)
		{
			const UVornicSceneNodeAnswer* Answer = Cast<UVornicSceneNodeAnswer>(Option);
			if (AVornicTransformNode* Node = IsValid(Answer) ? ResolveNode(Answer->NodeID) : nullptr)
			{
				Node->SetSelectedNodeAnswer(false);
				Node->SetAnswerGlowState(EAnswerGlowState::State0);
			}
		}
		return;
	}
	// A selection stays visible on its page and disappears while another page is shown.
	for (UVornicAnswer* Selected : SelectedAnswers)
	{
		const UVornicSceneNodeAnswer* Answer = Cast<UVornicSceneNodeAnswer>(Selected);
		if (AVornicTransformNode* Node = IsValid(Answer) ? ResolveNode(Answer->NodeID) : nullptr)
		{
			// SelectedAnswers itself is left alone, so showing the page again brings the same
			// marks back.
			Node->SetSelectedNodeAnswer(bShow);
		}
	}
}

// Reaches the buttons that exist at the time of the call, so it has to follow SetData for the
// answers to take the font.
void UVornicQuestionWidget::SetFont(UFont* Font)
{
	VornicQuestionPage::ApplyFont(QuestionText, Font);
	VornicQuestionPage::ApplyFont(QuestionID, Font);
	for (UVornicTextAnswerButton* Button : AnswerButtons)
	{
		if (IsValid(Button))
		{
			Button->SetFont(Font);
		}
	}
}
