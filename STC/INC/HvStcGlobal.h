#ifndef HvStcGlobal_h
#define HvStcGlobal_h

#include <new>

// Storage and construction of the process-wide service objects. The storage is built at
// compile time, and every unit that includes a service's header holds a counter object that
// builds the service before that unit's own static initialisation and destroys it after the
// last such unit is gone. So a service works from any unit's static initialiser.
template <class T>
union HvStcGlobalStorage
{
  constexpr HvStcGlobalStorage() noexcept : unused() {}
  ~HvStcGlobalStorage() {}
  char unused;
  T object;
};

template <class T>
struct HvStcGlobal
{
  static inline HvStcGlobalStorage<T> storage;
  static inline int users = 0;
};

template <class T>
class HvStcGlobalInit
{
public:
  HvStcGlobalInit()
  {
    if (HvStcGlobal<T>::users++ == 0)
      new (&HvStcGlobal<T>::storage.object) T();
  }
  ~HvStcGlobalInit()
  {
    if (--HvStcGlobal<T>::users == 0)
      HvStcGlobal<T>::storage.object.~T();
  }
  HvStcGlobalInit(const HvStcGlobalInit&) = delete;
  HvStcGlobalInit& operator=(const HvStcGlobalInit&) = delete;
};

#endif
