#pragma once

#include "VornicArchivable.h"
#include "VornicString.h"

#include <map>
#include <typeindex>
#include <typeinfo>

namespace Vornic
{

// The run-time type of an object, ordered by type identity.
class CVornicTypeInfo
{
public:
	explicit CVornicTypeInfo(const std::type_info& info) : m_index(info) {}
	bool operator<(const CVornicTypeInfo& other) const { return m_index < other.m_index; }
	bool operator==(const CVornicTypeInfo& other) const { return m_index == other.m_index; }

private:
	std::type_index m_index;
};

// Makes a new object: a copy of source when it is an object of the creator's class, otherwise a
// default object. The caller owns the result.
using CVornicArchivableCreator = CVornicArchivable* (*)(CVornicArchivable* source);

// Process-wide registry from class name to creator and from exact run-time type to class name,
// through which archives store and recreate polymorphic objects.
class CVornicArchivableFactory
{
public:
	// The process-wide factory; a new, empty one when there is none (at first use, or after
	// SetInstance(nullptr)).
	static CVornicArchivableFactory* GetInstance();
	// Replaces the process-wide factory; the previous one is deleted when it differs.
	static void SetInstance(CVornicArchivableFactory* factory);

	CVornicArchivableFactory();
	virtual ~CVornicArchivableFactory();

	void RegisterArchivableCreator(CVornicString name, CVornicArchivableCreator creator);
	CVornicArchivable* CreateArchivable(CVornicString& name);
	CVornicArchivable* PerformCreateArchivable(CVornicString& name, CVornicArchivable* source);
	CVornicArchivable* CreateArchivableCopy(CVornicArchivable& object);
	// The name registered for the object's exact type; empty for null or unregistered types.
	CVornicString TypeOf(CVornicArchivable* object);
	bool IsOfRegisteredType(CVornicArchivable* object);

private:
	static CVornicArchivableFactory* m_pInstance;

	std::map<CVornicString, CVornicArchivableCreator> m_creators;
	std::map<CVornicTypeInfo, CVornicString> m_names;
};

// The creator of a registered class: a copy of a source of the class, otherwise an object made
// with the given construction arguments.
template <typename T, auto... Args>
struct CVornicArchivableRegistration
{
	static CVornicArchivable* Create(CVornicArchivable* source)
	{
		if (T* same = dynamic_cast<T*>(source))
			return new T(*same);
		return new T(Args...);
	}
};

// Registers the core library's classes that archives store through pointer records. Call once
// before reading or writing archives.
void registerCoreArchivable();

} // namespace Vornic
