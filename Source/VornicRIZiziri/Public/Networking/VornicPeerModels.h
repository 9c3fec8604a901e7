// Models that other users name for this machine to fetch (their avatar and hand models): one bounded
// download for every such address, so that no caller forgets a limit. The address must be a public
// one (VornicAddressFilter, checked again on every address connected to, in every net mode), and the
// download and its unpacking keep within FVornicVRPackageManager::GetPeerModelBounds, which unpack
// it apart from the packages this machine holds for its own user.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicVRPackageManager.h"

namespace VornicPeerModels
{
	// Whether another user's model address may be fetched at all; OutReason tells why not.
	VORNICRIZIZIRI_API bool IsFetchable(const FString& Url, FString* OutReason = nullptr);
	// Starts the bounded download and unpacking of the package at Url; false when the address is not
	// fetchable (nothing is requested then and OnUpdate is not called) or the request could not be
	// made (its failure reported through OnUpdate).
	VORNICRIZIZIRI_API bool Request(const FString& Url, FOnVRPackageRequestUpdate OnUpdate);
	// The bounds Request uses: the peer model bounds with the public-address connect filter.
	VORNICRIZIZIRI_API FVRPackageBounds Bounds();
}
