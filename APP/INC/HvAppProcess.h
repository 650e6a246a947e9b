#ifndef HvAppProcess_h
#define HvAppProcess_h

// The frame of an application run: Initialize, Compute and Finish, run in that order by Run.
// A failure in one step passes through Run unchanged and the later steps do not run; the
// derived class's steps report their own failures.
class HvAppProcess
{
public:
  HvAppProcess();
  virtual ~HvAppProcess();

  void Run();

  virtual void Initialize() = 0;
  virtual void Compute() = 0;
  virtual void Finish() = 0;

  HvAppProcess(const HvAppProcess&) = delete;
  HvAppProcess& operator=(const HvAppProcess&) = delete;

protected:
  int bad; // 1 while the frame is being built, 0 once it is
};

#endif
