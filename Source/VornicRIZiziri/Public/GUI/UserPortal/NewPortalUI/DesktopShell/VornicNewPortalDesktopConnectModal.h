// The connect-to-computer dialog: opening a package a computer shares on the local network. It walks
// through eight pages (address, connecting, unreachable, PIN, blocked, found, storage, error),
// collects an address or a PIN and raises them, and shows what the launch controller tells it. It
// does no networking and never logs the PIN.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopConnectModal.generated.h"

class UButton;
class UEditableTextBox;
class UImage;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UWidget;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalTextButton;
enum class EVornicNewPortalTextButtonVariant : uint8;

enum class EVornicConnectPage : uint8
{
	Connect = 0,
	Connecting = 1,
	Unreachable = 2,
	Pin = 3,
	Blocked = 4,
	Found = 5,
	Storage = 6,
	Error = 7,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicConnectText, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopConnectModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	static constexpr int32 NumPages = 8;

	// Shows the address page pre-filled with Address (empty for none).
	void Open(const FString& InNetworkPrefix, const FString& InAddress, const FString& InLastAddress);
	void SetQrScanAvailable(bool bAvailable);

	// Pages the launch controller shows.
	void ShowConnect(const FString& InAddress, const FString& Error);
	void ShowConnecting(const FString& InAddress);
	void ShowUnreachable(const FString& InAddress, const FString& NetworkName);
	void ShowPin(const FString& ComputerName, const FString& Error);
	void ShowBlocked(const FString& ComputerName);
	void ShowFound(const FString& From, const FString& Title, const FString& Publisher, const FString& SizeMB, bool bWillSave);
	void SetThumbnail(UTexture2D* Texture);
	void ShowStorage(const FString& Title, int64 NeededMB, int64 FreeMB);
	void ShowError(const FString& Title, const FString& Body);
	void SetPage(EVornicConnectPage Page);
	EVornicConnectPage GetPage() const { return CurrentPage; }
	// Releases the fields' focus and closes; OnClosed only when it was open.
	void Close() override;

	// The address field shows only the part after the network prefix when the address is empty or
	// starts with the prefix (letter case aside) and its rest holds at most two dots and no "://".
	static bool UsesPrefixMode(const FString& InAddress, const FString& Prefix);
	// The address a submit raises: in prefix mode a trimmed text of at most two dots and no "://"
	// is completed with the prefix; every other text goes as typed.
	static FString CompleteAddress(const FString& FieldText, const FString& Prefix, bool bInPrefixMode);
	// The ASCII digits of the text, in order; true when there are exactly four.
	static bool ExtractPin(const FString& Text, FString& OutPin);
	// Fills the address page: prefix mode, the field, its hint and the hint line.
	void SetAddress(const FString& InAddress);
	// The Connect button or Enter in the address field: raises OnAddressSubmitted with the completed
	// address (nothing for a blank field or without the field).
	void SubmitAddress();
	// The Continue button or Enter in the PIN field: raises OnPinSubmitted with four digits, else shows
	// the four-digit error.
	void SubmitPin();
	// Buttons inside the modal.
	void EditAddress() { ShowConnect(CurrentAddress, FString()); }
	void TryAgain() { OnAddressSubmitted.Broadcast(CurrentAddress); }
	void UseLastAddress() { SetAddress(LastAddress); }
	void RequestScan();
	UFUNCTION()
	void HandleAddressCommitted(const FText& Text, ETextCommit::Type Method);
	UFUNCTION()
	void HandlePinCommitted(const FText& Text, ETextCommit::Type Method);
	// The text a widget shows (empty without it), for the tests and the pictures.
	static FString TextOf(const UTextBlock* Block);

	// The network prefix before the address field while the field holds only the rest.
	FString GetFieldFixedPrefix(const UWidget* Field) const override;

	// OnClosed (the dialog's) is raised when the modal closes while open.
	FVornicConnectText OnAddressSubmitted;
	FVornicDialogEvent OnScanQrRequested;
	FVornicConnectText OnPinSubmitted;
	FVornicDialogEvent OnOpenRequested;
	FVornicDialogEvent OnOpenWithoutSavingRequested;
	EVornicConnectPage CurrentPage = EVornicConnectPage::Connect;
	bool bQrScanAvailable = false;
	FString CurrentAddress;
	FString LastAddress;
	FString NetworkPrefix;
	bool bPrefixMode = false;

	UPROPERTY(Transient)
	UTextBlock* ConnectTitle = nullptr;
	UPROPERTY(Transient)
	UWidget* ScanQrBtn = nullptr;
	UPROPERTY(Transient)
	UWidget* ScanDivider = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AddressPrefix = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* AddressInput = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AddressError = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AddressHint = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalTextButton* LastUsedChip = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ConnectingTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* UnreachableTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* UnreachableNetworkTip = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PinTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PinBody = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* PinInput = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PinError = nullptr;
	UPROPERTY(Transient)
	UTextBlock* BlockedTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* BlockedBody = nullptr;
	UPROPERTY(Transient)
	UImage* ThumbImage = nullptr;
	UPROPERTY(Transient)
	UWidget* ThumbPlaceholder = nullptr;
	UPROPERTY(Transient)
	UTexture2D* ThumbTexture = nullptr;
	UPROPERTY(Transient)
	UTextBlock* FoundFrom = nullptr;
	UPROPERTY(Transient)
	UTextBlock* FoundTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* FoundMeta = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* FoundNoteIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* FoundNote = nullptr;
	UPROPERTY(Transient)
	UTextBlock* StorageTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* StorageBody = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ErrorTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ErrorBody = nullptr;
	// The page boxes by page value (held by the widget tree).
	UVerticalBox* Pages[NumPages] = {};

protected:
	FString DialogTitle() const override { return FString(); }
	// The pages column is the card's content: each page brings its own header (icon tile and title)
	// and its own Cancel or Close button.
	bool FrameHoldsContent() const override { return true; }
	FMargin CardPadding() const override { return FMargin(32.f, 28.f, 32.f, 28.f); }
	float CardRadius() const override { return 22.f; }
	float BackdropAlpha() const override { return 0.75f; }
	float DialogWidth() const override { return 640.f; }
	void BuildContent() override;

private:
	UVerticalBox* NewPage(EVornicConnectPage Page, const FName& Glyph, const FLinearColor& Tint, UTextBlock*& OutTitle, const FString& Title);
	// A toolkit text button of the pages, running OnClick.
	UVornicNewPortalTextButton* MakeButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Look, const FName& Glyph,
		float GlyphSize, int32 FontSize, const FMargin& Padding, TFunction<void()> OnClick);
	void AddButtons(UVerticalBox* Page, const TCHAR* Name, const FString& SecondaryLabel, TFunction<void()> Secondary, const FString& PrimaryLabel,
		TFunction<void()> Primary);
	UEditableTextBox* NewField(const TCHAR* Name, const FString& Hint, class UBorder*& OutBox);
	void SetShownText(UTextBlock* Block, const FString& Text, bool bHideWhenEmpty = false);
};
