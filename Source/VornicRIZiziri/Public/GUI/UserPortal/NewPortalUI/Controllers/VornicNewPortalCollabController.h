// The portal's collaboration sub-controller: turns the lobby panel's and the join modal's events
// into calls on the collaboration, party and voice managers, follows the lobby to open, refresh
// and close the panel, handles invitations both ways, and builds the panel's display data
// (participant rows, chat, languages, audio devices, the model card).
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicNewPortalCollabController.generated.h"

class UVornicCollabManager;
class UVornicNewPortalPeopleController;
class UWorld;
struct FVornicCollabMember;
struct FVRPackageMetaData;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalCollabController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	UVornicCollabManager* GetCollab() const;
	void Shutdown() override;
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	void EnsureSubscribed();
	void HandleCollabEvent(const FString& Name, const FString& Payload);
	// A guest's join: name and e-mail travel apart, so a name holding "|" stays whole.
	void HandleGuestJoin(const FString& GuestName, const FString& GuestEmail);
	void HandleInviteToSession(const FVornicNewPortalItemData& Item, const TArray<FString>& ContactKeys, const TArray<FString>& GroupKeys);
	void HandleInviteOpened(const FVornicNewPortalItemData& Item);
	void ShowInviteLogin(const FString& HostName);
	// The portal controller's forward of an invitation (the host's name, then the invitation data,
	// which stays with the collaboration manager).
	void ShowInviteLogin(const FString& HostName, const FString& InviteData) override
	{
		(void)InviteData;
		ShowInviteLogin(HostName);
	}
	void ShowInviteLoginError(const FString& Message) override;
	void HandleLobbyChanged();
	void HandleLobbyCreated(bool bOk, const FString& Message);
	void HandleLobbyJoined(bool bOk, const FString& Message);
	void HandleLobbyLeft();
	void HandleMapLoadedAfterLobbyChange(UWorld* World);
	void ApplyCollabReachable(bool bReachable);
	void OpenCollabLobbyForCurrentParty();

	// Display data.
	void ApplyCollabToRoot();
	void ApplyAudioToRoot();
	// The lobby's model card: the library's card of a model the user has locally, else the lobby's
	// title ("No package selected" without one), author and cover (fetched once per address).
	FVornicNewPortalItemData BuildCurrentPartyItem();
	// Starts the download of a model cover (http(s) addresses only, each once).
	void RequestModelCover(const FString& Url);
	// The library stored the picture of that image id: the lobby's card is renewed when its model's
	// local package shows it.
	void HandleLibraryThumbnail(const FString& ImageId);
	// One participant row per member, in order (position i picks the avatar colour when the member
	// has none of its own).
	TArray<FVornicNewPortalCollabParticipant> BuildParticipantRows() const;
	// 0 desktop, 1 VR, 2 mixed reality.
	static uint8 JoinModeOf(const FString& Payload);
	// True when the signed-in user hosts the current lobby.
	bool IsHost() const;
	// The member a kick id names (user GUID, or "peer:" and the relay peer id); null when none.
	static const FVornicCollabMember* FindMemberById(const TArray<FVornicCollabMember>& Members, const FString& Id);

	FDelegateHandle PostLoadMapHandle;
	bool bSubscribed = false;
	FString LastModelKey;

	UPROPERTY(Transient)
	TMap<FString, UTexture2D*> ModelCovers;
	TSet<FString> PendingCoverUrls;

private:
	UVornicNewPortalPeopleController* GetPeople() const;
	// The lobby model's package in the local database (any category), or null.
	TSharedPtr<FVRPackageMetaData> LocalModelPackage() const;
	// The cover of an address (compared ignoring case), or null.
	UTexture2D* const* FindCover(const FString& Url) const;
	FString CurrentModelKey() const;
	void ShowKickConfirmation(const FString& Id);
	void ShowExitConfirmation();
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> BoundRoot;
};
