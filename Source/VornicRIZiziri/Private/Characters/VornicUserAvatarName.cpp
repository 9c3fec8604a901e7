/*
 * Builds a small label in code, a name with a talking mark under it, and keeps the last name and
 * talking state so that either setter may be called before the widgets exist.
 */
#include "Characters/VornicUserAvatarName.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"

void UVornicUserAvatarName::NativeOnInitialized()
{
	Super::NativeOnInitialized();
	// A tree that already has a root, such as a designed one, is left as it is.
	if (!WidgetTree || WidgetTree->RootWidget)
	{
		return;
	}
	UVerticalBox* Box = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), TEXT("NameBox"));
	NameText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("NameText"));
	TalkingIndicator = WidgetTree->ConstructWidget<UImage>(UImage::StaticClass(), TEXT("TalkingIndicator"));
	if (!Box || !NameText || !TalkingIndicator)
	{
		return;
	}
	Box->AddChild(NameText);
	Box->AddChild(TalkingIndicator);
	WidgetTree->RootWidget = Box;
	// Shows what SetName and SetIsTalking stored before the widgets were made.
	NameText->SetText(FText::FromString(ShownName));
	TalkingIndicator->SetVisibility(bTalkingShown ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
}

void UVornicUserAvatarName::SetName(const FString& InName)
{
	ShownName = InName;
	if (NameText)
	{
		NameText->SetText(FText::FromString(InName));
	}
}

void UVornicUserAvatarName::SetIsTalking(bool bInIsTalking)
{
	bTalkingShown = bInIsTalking;
	if (TalkingIndicator)
	{
		TalkingIndicator->SetVisibility(bInIsTalking ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}
