#include "Networking/VornicPeerModels.h"

#include "Networking/VornicAddressFilter.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPeerModels, Log, All);

bool VornicPeerModels::IsFetchable(const FString& Url, FString* OutReason)
{
	return VornicAddressFilter::IsAcceptableUrl(Url, OutReason);
}

bool VornicPeerModels::Request(const FString& Url, FOnVRPackageRequestUpdate OnUpdate)
{
	FString Reason;
	if (!IsFetchable(Url, &Reason))
	{
		UE_LOG(LogVornicPeerModels, Warning, TEXT("Another user's model is not fetched: its address is %s"), *Reason);
		return false;
	}
	return FVornicVRPackageManager::Get().RequestFromUrl(Url, OnUpdate, FVRPackageKeepNewest(), TMap<FString, FString>(), Bounds());
}

FVRPackageBounds VornicPeerModels::Bounds()
{
	FVRPackageBounds Bounds = FVornicVRPackageManager::GetPeerModelBounds();
	Bounds.ConnectFilter = VornicAddressFilter::PublicAddressesOnly();
	// Another user named it: it travels apart from what this machine sends for its own user (and, on
	// a server, from the admission door's account checks).
	Bounds.Pool = EHttpConnectionPool::Composed;
	return Bounds;
}
