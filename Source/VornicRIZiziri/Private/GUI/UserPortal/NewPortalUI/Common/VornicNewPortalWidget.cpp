#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"

bool UVornicNewPortalWidget::EnsureLayoutBuilt()
{
	if (!bLayoutBuilt)
	{
		Initialize();
		TakeWidget();
	}
	return bLayoutBuilt;
}

TSharedRef<SWidget> UVornicNewPortalWidget::RebuildWidget()
{
	if (!bLayoutBuilt && WidgetTree)
	{
		bLayoutBuilt = true;
		BuildLayout();
	}
	return Super::RebuildWidget();
}

UButton* UVornicNewPortalWidget::MakeTextButton(const TCHAR* Name, const FString& Text, UTextBlock*& OutLabel)
{
	UButton* Button = MakeWidget<UButton>(Name);
	OutLabel = MakeWidget<UTextBlock>(*(FString(Name) + TEXT("Label")));
	if (Button && OutLabel)
	{
		OutLabel->SetText(FText::FromString(Text));
		Button->AddChild(OutLabel);
	}
	return Button;
}
