/*
 * Names a package's kind from its resources: the type of a single one, the one scene kind among
 * several, or else "SM".
 */
#include "Package/VRPackageMetaData.h"

FString FVRPackageMetaData::GetMetaType() const
{
	if (Resources.Num() == 0)
	{
		return FString();
	}
	if (Resources.Num() == 1)
	{
		for (const auto& Pair : Resources)
		{
			return Pair.Key;
		}
	}
	static const TCHAR* const SceneKinds[] = {TEXT("vrsim"), TEXT("vr360"), TEXT("360sim")};
	int32 Found = 0;
	FString Kind;
	for (const TCHAR* Candidate : SceneKinds)
	{
		for (const auto& Pair : Resources)
		{
			if (Pair.Key.Equals(Candidate, ESearchCase::CaseSensitive))
			{
				// Leaving the inner loop counts each kind once.
				++Found;
				Kind = Candidate;
				break;
			}
		}
	}
	return Found == 1 ? Kind : FString(TEXT("SM"));
}
