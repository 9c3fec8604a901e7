// IModularFeatures: named extension points. Modules register implementations of a feature under its
// name (for example the "HMD" feature of headset runtimes); users ask how many there are and take
// them in registration order.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "UObject/NameTypes.h"

class CORE_API IModularFeature
{
public:
	virtual ~IModularFeature() = default;
};

class CORE_API IModularFeatures
{
public:
	static IModularFeatures& Get();

	// Registering the same implementation twice keeps it once; null is ignored.
	void RegisterModularFeature(const FName Type, IModularFeature* ModularFeature);
	void UnregisterModularFeature(const FName Type, IModularFeature* ModularFeature);
	int32 GetModularFeatureImplementationCount(const FName Type) const;
	// The implementation at Index (registration order); null outside the range.
	IModularFeature* GetModularFeatureImplementation(const FName Type, const int32 Index) const;
	bool IsModularFeatureAvailable(const FName Type) const { return GetModularFeatureImplementationCount(Type) > 0; }

	template <typename TModularFeature>
	TArray<TModularFeature*> GetModularFeatureImplementations(const FName Type) const
	{
		TArray<TModularFeature*> Result;
		const int32 Count = GetModularFeatureImplementationCount(Type);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (IModularFeature* Feature = GetModularFeatureImplementation(Type, Index))
			{
				Result.Add(static_cast<TModularFeature*>(Feature));
			}
		}
		return Result;
	}
};
