// Whether the saved copy of a package on this device is current for the dates the web service
// gives for it.
#pragma once

#include "CoreMinimal.h"
#include "Package/VRPackageMetaData.h"

namespace VornicSavedPackage
{
	// True when "<guid>.json" exists in the package's folder under the data directory and its saved
	// date (the ".served" file's date, else the write time of that file) is not older than the
	// item's server date (ResourceUpdatedDate, else Date). OutExplanation says why.
	VORNICCORE_API bool IsCurrent(const FVRPackageMetaData& MetaData, FString& OutExplanation);

	// The later of two server date texts (an unreadable text loses; both unreadable gives A).
	VORNICCORE_API FString LaterDate(const FString& A, const FString& B);

	// An identifier that may name a folder of its own: letters, digits, '-' and '_' only.
	VORNICCORE_API bool IsSafeFolderName(const FString& Name);

	// A server date text as UTC: ISO 8601 first, then six or seven numbers; false when neither reads.
	VORNICCORE_API bool ParseServerDate(const FString& Text, FDateTime& OutDate);
}
