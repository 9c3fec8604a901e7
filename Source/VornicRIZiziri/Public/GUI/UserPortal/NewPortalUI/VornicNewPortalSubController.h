// The base of the portal's feature controllers (auth, library, launch, people, collaboration,
// settings, account, updates, tour): their owning portal controller, access to the root and the
// services, error messages on the portal, and the hooks the portal controller drives them by.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicNewPortalSubController.generated.h"

class UGameInstance;
class UVornicData;
class UVornicLoginManager;
class UVornicNewPortalController;
class UVornicNewPortalDesktopRoot;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalSubController : public UObject
{
	GENERATED_BODY()

public:
	virtual void Shutdown() {}
	virtual void BindRoot(UVornicNewPortalDesktopRoot* Root) { (void)Root; }
	// True when the action was consumed; later sub-controllers and the controller then never see it.
	virtual bool HandleSettingChanged(const FString& Name, const FString& Payload)
	{
		(void)Name;
		(void)Payload;
		return false;
	}
	virtual void OnInit() {}

	// Stores the owner and runs OnInit.
	void Init(UVornicNewPortalController* Controller);
	UVornicNewPortalDesktopRoot* GetRoot() const;
	UGameInstance* GetGameInstance() const;
	UVornicLoginManager* GetLoginManager() const;
	UVornicData* GetVornicData() const;
	static FString LocalizedMessage(const FString& Key);
	// An error (a text key or a finished text) in the portal's information dialog.
	void ShowError(const FString& Message) const;

	UPROPERTY(Transient)
	UVornicNewPortalController* Owner = nullptr;
};
