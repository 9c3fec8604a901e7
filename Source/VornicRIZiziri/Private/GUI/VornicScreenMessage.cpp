/*
 * Puts coloured text on screen messages. Initialize fails when the text block is missing and
 * otherwise applies the default colour, while the setters ignore a missing block.
 */
#include "GUI/VornicScreenMessage.h"

#include "Components/TextBlock.h"
#include "GUI/VornicScreenMessageContainer.h"
#include "System/VornicRIZiziriGlobals.h"

bool UVornicScreenMessageContainer::Initialize()
{
	Super::Initialize();
	// The container counts as initialized only when its box exists.
	return VerticalBox != nullptr;
}

bool UVornicScreenMessage::Initialize()
{
	Super::Initialize();
	if (MessageText == nullptr)
	{
		return false;
	}
	SetStyling();
	return true;
}

void UVornicScreenMessage::SetText(const FString& Text)
{
	if (MessageText)
	{
		MessageText->SetText(FText::FromString(Text));
	}
}

void UVornicScreenMessage::SetColor(const FLinearColor& Color)
{
	if (MessageText)
	{
		MessageText->SetColorAndOpacity(FSlateColor(Color));
	}
}

void UVornicScreenMessage::SetStyling()
{
	SetColor(BACKGROUND_MAIN_COLOR);
}
