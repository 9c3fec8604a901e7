#pragma once

#include <functional>

namespace Vornic
{

// Intrusive holder of a CVornicReferenced object: owns one reference while it is not null and
// deletes the object when its release brings the count to 0. Ordered by object address.
template <typename T>
class CVornicPtr
{
public:
	CVornicPtr() = default;

	CVornicPtr(T* object)
		: m_object(object)
	{
		if (m_object != nullptr)
			m_object->IncrementReferenceCount();
	}

	CVornicPtr(const CVornicPtr& other)
		: CVornicPtr(other.m_object)
	{
	}

	~CVornicPtr()
	{
		if (m_object == nullptr)
			return;
		m_object->DecrementReferenceCount();
		if (m_object->ReferenceCount() == 0)
		{
			delete m_object;
			m_object = nullptr;
		}
	}

	CVornicPtr& operator=(T* object)
	{
		Assign(object);
		return *this;
	}

	CVornicPtr& operator=(const CVornicPtr& other)
	{
		Assign(other.m_object);
		return *this;
	}

	T* operator->() const { return m_object; }
	T& operator*() const { return *m_object; }
	operator T*() const { return m_object; }
	T* get() const { return m_object; }

	bool operator<(const CVornicPtr& other) const { return std::less<T*>()(m_object, other.m_object); }

private:
	// The new object's count rises before the old one's falls, so nothing the holder keeps is deleted.
	void Assign(T* object)
	{
		if (object == m_object)
			return;
		T* previous = m_object;
		m_object = object;
		if (m_object != nullptr)
			m_object->IncrementReferenceCount();
		if (previous != nullptr)
		{
			previous->DecrementReferenceCount();
			if (previous->ReferenceCount() == 0)
				delete previous;
		}
	}

	T* m_object = nullptr;
};

} // namespace Vornic
