#include "UMGTestWidgets.h"

#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Styling/CoreStyle.h"
#include "UObject/UObjectGlobals.h"

void UTestFormWidget::NativeOnInitialized()
{
	UVerticalBox* Root = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), FName(TEXT("Root")));
	WidgetTree->RootWidget = Root;
	Title = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(TEXT("Title")));
	Title->SetText(FText::FromString(TEXT("Hello wrapping world of widgets")));
	Title->SetAutoWrapText(true);
	Title->SetFont(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 10));
	Root->AddChildToVerticalBox(Title);

	USizeBox* RowBox = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), FName(TEXT("RowBox")));
	RowBox->SetHeightOverride(40.f);
	Root->AddChildToVerticalBox(RowBox);
	UHorizontalBox* Row = WidgetTree->ConstructWidget<UHorizontalBox>(UHorizontalBox::StaticClass(), FName(TEXT("Row")));
	RowBox->SetContent(Row);
	USizeBox* OkBox = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), FName(TEXT("OkBox")));
	OkBox->SetWidthOverride(120.f);
	Row->AddChildToHorizontalBox(OkBox);
	Ok = WidgetTree->ConstructWidget<UButton>(UButton::StaticClass(), FName(TEXT("Ok")));
	OkBox->SetContent(Ok);
	OkLabel = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(TEXT("OkLabel")));
	OkLabel->SetText(FText::FromString(TEXT("OK")));
	Ok->SetContent(OkLabel);
	Cancel = WidgetTree->ConstructWidget<UButton>(UButton::StaticClass(), FName(TEXT("Cancel")));
	Row->AddChildToHorizontalBox(Cancel)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));

	List = WidgetTree->ConstructWidget<UScrollBox>(UScrollBox::StaticClass(), FName(TEXT("List")));
	Root->AddChildToVerticalBox(List)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
	for (int32 i = 0; i < 20; ++i)
	{
		UTextBlock* Item = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(*FString::Printf(TEXT("Item%d"), i)));
		Item->SetText(FText::FromString(FString::Printf(TEXT("Item %d"), i)));
		List->AddChild(Item);
	}

	Ok->OnClicked.AddDynamic(this, &UTestFormWidget::HandleOk);
	Cancel->OnClicked.AddDynamic(this, &UTestFormWidget::HandleCancel);
}

UWidget* UUMGEventRecorder::MakeMenu()
{
	Menu = NewObject<UTextBlock>(this);
	return Menu;
}
