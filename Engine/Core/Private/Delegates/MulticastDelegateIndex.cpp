// The look-up tables of long multicast delegate lists.
#include "Delegates/MulticastDelegateIndex.h"

#include <algorithm>
#include <unordered_map>

namespace UE::Delegates::Private
{
	namespace
	{
		struct FHandleHash
		{
			size_t operator()(const FDelegateHandle& Handle) const { return GetTypeHash(Handle); }
		};

		// Entries in the order they were added; few per key.
		using FEntries = std::vector<void*>;

		void EraseEntry(FEntries& Entries, void* Entry)
		{
			const auto Found = std::find(Entries.begin(), Entries.end(), Entry);
			if (Found != Entries.end())
			{
				Entries.erase(Found);
			}
		}
	}

	class FMulticastIndex
	{
	public:
		std::unordered_map<FDelegateHandle, FEntries, FHandleHash> ByHandle;
		std::unordered_map<const void*, FEntries> ByObject;
	};

	void FMulticastIndexDeleter::operator()(FMulticastIndex* Index) const
	{
		delete Index;
	}

	FMulticastIndexPtr MakeMulticastIndex()
	{
		return FMulticastIndexPtr(new FMulticastIndex());
	}

	void IndexInsert(FMulticastIndex& Index, FDelegateHandle Handle, const void* Object, void* Entry)
	{
		Index.ByHandle[Handle].push_back(Entry);
		if (Object != nullptr)
		{
			Index.ByObject[Object].push_back(Entry);
		}
	}

	void IndexEraseHandle(FMulticastIndex& Index, FDelegateHandle Handle, void* Entry)
	{
		const auto Found = Index.ByHandle.find(Handle);
		if (Found != Index.ByHandle.end())
		{
			EraseEntry(Found->second, Entry);
			if (Found->second.empty())
			{
				Index.ByHandle.erase(Found);
			}
		}
	}

	void IndexErase(FMulticastIndex& Index, FDelegateHandle Handle, const void* Object, void* Entry)
	{
		IndexEraseHandle(Index, Handle, Entry);
		if (Object == nullptr)
		{
			return;
		}
		const auto Found = Index.ByObject.find(Object);
		if (Found != Index.ByObject.end())
		{
			EraseEntry(Found->second, Entry);
			if (Found->second.empty())
			{
				Index.ByObject.erase(Found);
			}
		}
	}

	void* IndexFindFirst(const FMulticastIndex& Index, FDelegateHandle Handle)
	{
		const auto Found = Index.ByHandle.find(Handle);
		return Found != Index.ByHandle.end() && !Found->second.empty() ? Found->second.front() : nullptr;
	}

	std::vector<void*> IndexTakeObject(FMulticastIndex& Index, const void* Object)
	{
		const auto Found = Index.ByObject.find(Object);
		if (Found == Index.ByObject.end())
		{
			return {};
		}
		std::vector<void*> Entries = std::move(Found->second);
		Index.ByObject.erase(Found);
		return Entries;
	}

	bool IndexHasObject(const FMulticastIndex& Index, const void* Object)
	{
		return Index.ByObject.contains(Object);
	}
}
