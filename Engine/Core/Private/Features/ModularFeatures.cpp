#include "Features/IModularFeatures.h"

#include "Containers/Map.h"

#include <mutex>

namespace
{
	struct FFeatureTable
	{
		mutable std::mutex Mutex;
		TMap<FName, TArray<IModularFeature*>> Features;
	};

	FFeatureTable& Table()
	{
		static FFeatureTable Instance;
		return Instance;
	}
}

IModularFeatures& IModularFeatures::Get()
{
	static IModularFeatures Instance;
	return Instance;
}

void IModularFeatures::RegisterModularFeature(const FName Type, IModularFeature* ModularFeature)
{
	if (ModularFeature == nullptr)
	{
		return;
	}
	FFeatureTable& T = Table();
	std::lock_guard<std::mutex> Lock(T.Mutex);
	T.Features.FindOrAdd(Type).AddUnique(ModularFeature);
}

void IModularFeatures::UnregisterModularFeature(const FName Type, IModularFeature* ModularFeature)
{
	FFeatureTable& T = Table();
	std::lock_guard<std::mutex> Lock(T.Mutex);
	if (TArray<IModularFeature*>* List = T.Features.Find(Type))
	{
		List->Remove(ModularFeature);
	}
}

int32 IModularFeatures::GetModularFeatureImplementationCount(const FName Type) const
{
	FFeatureTable& T = Table();
	std::lock_guard<std::mutex> Lock(T.Mutex);
	const TArray<IModularFeature*>* List = T.Features.Find(Type);
	return List ? List->Num() : 0;
}

IModularFeature* IModularFeatures::GetModularFeatureImplementation(const FName Type, const int32 Index) const
{
	FFeatureTable& T = Table();
	std::lock_guard<std::mutex> Lock(T.Mutex);
	const TArray<IModularFeature*>* List = T.Features.Find(Type);
	return (List && List->IsValidIndex(Index)) ? (*List)[Index] : nullptr;
}
