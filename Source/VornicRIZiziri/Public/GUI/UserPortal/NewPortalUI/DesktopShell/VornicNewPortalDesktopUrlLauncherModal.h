// The launch-from-link dialog: a link field with paste and scan-QR buttons, Cancel and Launch. The
// link is only trimmed; what it opens is decided by whoever hears OnLaunchUrl.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopUrlLauncherModal.generated.h"

class UEditableTextBox;
class UVornicNewPortalIconButton;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicUrlLaunch, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopUrlLauncherModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Empties the link field and shows the modal.
	void Open();
	void SetQrScanAvailable(bool bAvailable);
	// The field's text trimmed: a blank one does nothing and the modal stays open, else OnLaunchUrl
	// is raised and the modal closes.
	void Launch();
	// Puts a link into the field and launches it (as typing it and pressing Launch does).
	void SubmitLink(const FString& Link);
	// The field becomes the clipboard's text, trimmed (empty when the clipboard is).
	void PasteFromClipboard();
	// The scan button: the modal closes, then OnScanQrRequested is raised.
	void RequestScan();
	// Enter launches; other commits (focus loss) do not.
	UFUNCTION()
	void HandleUrlCommitted(const FText& Text, ETextCommit::Type CommitMethod);
	FString GetUrlText() const;

	FVornicUrlLaunch OnLaunchUrl;
	FVornicDialogEvent OnScanQrRequested;
	bool bQrScanAvailable = false;

	UPROPERTY(Transient)
	UEditableTextBox* UrlInput = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* ScanQrBtn = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 640.f; }
	float BackdropAlpha() const override { return 0.66f; }
	FMargin CardPadding() const override { return FMargin(0.f); }
	FMargin ContentPadding() const override { return FMargin(22.f); }
	// The link tile, the title and an outlined close button over a rule.
	void BuildHeader(UVerticalBox* Column) override;
	void BuildContent() override;
};
