#include "GUI/UserPortal/VornicPortalQRDetected.h"

#include "System/VornicLocalPackage.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "HAL/PlatformProcess.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Tools/VornicQRDetectionComponent.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicQRScreen, Log, All);

namespace
{
	const TCHAR* const SearchingText = TEXT("Searching for a QR code...");
	const TCHAR* const FoundText = TEXT("Code found: %s. Press Accept to open it.");
	const TCHAR* const UnrecognizedText = TEXT("This QR code holds no link that can be opened.");
	const TCHAR* const NotSupportedText = TEXT("This link is not supported. Only web links (http or https) can be opened.");

	// Scanned text is outside input: it may carry anything, so a link is only ever opened whole
	// and plain.
	bool HasOnlyLinkCharacters(const FString& Text)
	{
		for (const TCHAR Char : Text)
		{
			if (Char <= TEXT(' ') || Char == 0x7F || Char == TEXT('"') || Char == TEXT('\\') || Char == TEXT('<') || Char == TEXT('>'))
			{
				return false;
			}
		}
		return true;
	}
}

const FLinearColor UVornicPortalQRDetected::RefusedColor(1.0f, 0.3f, 0.3f, 1.0f);

TFunction<void(const FString& Link)> UVornicPortalQRDetected::OpenLink = [](const FString& Link) {
	FString Error;
	FPlatformProcess::LaunchURL(*Link, nullptr, &Error);
	if (!Error.IsEmpty())
	{
		UE_LOG(LogVornicQRScreen, Warning, TEXT("%s"), *Error);
	}
};

bool UVornicPortalQRDetected::Initialize()
{
	const bool bInitialized = Super::Initialize();
	if (WidgetTree && !WidgetTree->RootWidget)
	{
		// Without a designer layout the screen builds its own: status, Accept, Close.
		UVerticalBox* Column = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), TEXT("QRColumn"));
		WidgetTree->RootWidget = Column;
		QRText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("QRText"));
		StreamingText = WidgetTree->ConstructWidget<UImage>(UImage::StaticClass(), TEXT("StreamingText"));
		AcceptBtn = WidgetTree->ConstructWidget<UButton>(UButton::StaticClass(), TEXT("AcceptBtn"));
		AcceptText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("AcceptText"));
		CloseBtn = WidgetTree->ConstructWidget<UButton>(UButton::StaticClass(), TEXT("CloseBtn"));
		if (Column && AcceptBtn && AcceptText)
		{
			AcceptText->SetText(FText::FromString(TEXT("Accept")));
			AcceptBtn->AddChild(AcceptText);
			Column->AddChild(StreamingText);
			Column->AddChild(QRText);
			Column->AddChild(AcceptBtn);
			Column->AddChild(CloseBtn);
		}
	}
	if (!AcceptBtn || !CloseBtn)
	{
		return false;
	}
	if (!AcceptBtn->OnClicked.IsAlreadyBound(this, &UVornicPortalQRDetected::OnAcceptPressed))
	{
		AcceptBtn->OnClicked.AddDynamic(this, &UVornicPortalQRDetected::OnAcceptPressed);
	}
	if (!CloseBtn->OnClicked.IsAlreadyBound(this, &UVornicPortalQRDetected::OnCloseBtnPressed))
	{
		CloseBtn->OnClicked.AddDynamic(this, &UVornicPortalQRDetected::OnCloseBtnPressed);
	}
	ShowStatus(SearchingText);
	SetQRStyling(MAIN_COLOR);
	SetAcceptShown(false);
	if (StreamingText)
	{
		StreamingText->SetVisibility(ESlateVisibility::Collapsed);
	}
	return bInitialized;
}

bool UVornicPortalQRDetected::CanOpen(const FString& Text) const
{
	return bLocalPackageOnly ? VornicLocalPackage::IsLocalPackageLink(Text) : IsOpenableLink(Text);
}

bool UVornicPortalQRDetected::IsOpenableLink(const FString& Text)
{
	const FString Link = Text.TrimStartAndEnd();
	int32 SchemeEnd = INDEX_NONE;
	if (Link.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
	{
		SchemeEnd = 8;
	}
	else if (Link.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase))
	{
		SchemeEnd = 7;
	}
	if (SchemeEnd == INDEX_NONE || !HasOnlyLinkCharacters(Link))
	{
		return false;
	}
	// A host must follow the scheme.
	FString Rest = Link.Mid(SchemeEnd);
	int32 HostEnd = INDEX_NONE;
	for (const TCHAR* Stop : {TEXT("/"), TEXT("?"), TEXT("#")})
	{
		const int32 At = Rest.Find(Stop);
		if (At != INDEX_NONE && (HostEnd == INDEX_NONE || At < HostEnd))
		{
			HostEnd = At;
		}
	}
	const FString Authority = HostEnd == INDEX_NONE ? Rest : Rest.Left(HostEnd);
	const int32 At = Authority.Find(TEXT("@"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	const FString Host = At == INDEX_NONE ? Authority : Authority.Mid(At + 1);
	return !Host.IsEmpty() && !Host.StartsWith(TEXT(":"));
}

void UVornicPortalQRDetected::ShowStatus(const FString& Text)
{
	if (QRText)
	{
		QRText->SetText(FText::FromString(Text));
	}
}

FString UVornicPortalQRDetected::GetStatusText() const
{
	return QRText ? QRText->GetText().ToString() : FString();
}

void UVornicPortalQRDetected::SetAcceptShown(bool bShown)
{
	if (AcceptBtn)
	{
		AcceptBtn->SetVisibility(bShown ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

bool UVornicPortalQRDetected::IsAcceptShown() const
{
	return AcceptBtn && AcceptBtn->GetVisibility() == ESlateVisibility::Visible;
}

void UVornicPortalQRDetected::SetQRTextMessage(const FString& Text, bool bValid)
{
	ScannedText = Text;
	if (bShowQRText)
	{
		ShowStatus(Text);
		return;
	}
	if (CanOpen(Text))
	{
		if (bValid)
		{
			SetAcceptShown(true);
		}
		ShowStatus(FString::Printf(FoundText, *Text.TrimStartAndEnd()));
		return;
	}
	// Nothing here can be opened: the refusal is shown and Accept stays hidden.
	SetAcceptShown(false);
	ShowStatus(UnrecognizedText);
	SetQRStyling(RefusedColor);
}

void UVornicPortalQRDetected::SetQRStyling(FLinearColor Color)
{
	StatusColor = Color;
	if (AcceptText)
	{
		AcceptText->SetColorAndOpacity(FSlateColor(Color));
	}
}

void UVornicPortalQRDetected::ResetQRDetectionGUI(bool /*bHoveredWithHMD*/)
{
	ShowStatus(SearchingText);
	SetAcceptShown(false);
	SetQRStyling(MAIN_COLOR);
}

void UVornicPortalQRDetected::SetStreamingVisibility(ESlateVisibility InVisibility)
{
	if (StreamingText)
	{
		StreamingText->SetVisibility(InVisibility);
	}
}

void UVornicPortalQRDetected::OnAcceptPressed()
{
	if (!CanOpen(ScannedText))
	{
		// Accept cannot open what is not a web link, even when pressed by a script.
		SetAcceptShown(false);
		ShowStatus(NotSupportedText);
		SetQRStyling(RefusedColor);
		return;
	}
	const FString Link = ScannedText.TrimStartAndEnd();
	if (OpenLink)
	{
		OpenLink(Link);
	}
	BackToMainMenuAction();
}

void UVornicPortalQRDetected::OnCloseBtnPressed()
{
	if (UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetExistingInstance())
	{
		Scanner->StopCapturing(true);
	}
	else
	{
		BackToMainMenuAction();
	}
}

void UVornicPortalQRDetected::BackToMainMenuAction()
{
	ResetQRDetectionGUI(false);
	bRestorePortalOnExit = true;
	RemoveFromParent();
}
