// The organisation choice after sign-in.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopOrgSelectModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOrganizationChosen, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopOrgSelectModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const TArray<FString>& InNames) { Names = InNames; OpenDialog(); }
	void Choose(const FString& Name) { Close(); OnOrganizationChosen.Broadcast(Name); }
	FVornicOrganizationChosen OnOrganizationChosen;
	TArray<FString> Names;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 440.f; }

private:
};
