/*
 * Sums time and hit counts in 32 slots through PROF_MARK, which calls glFinish so queued GL work
 * counts, and prints averages at program exit.
 */
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <chrono>
#include <cstdio>
namespace prof { inline double T[32]; inline int N[32]; inline double now(){return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();}
struct At { ~At(){ for(int i=0;i<32;++i) if(N[i]) std::fprintf(stderr,"PROF %d %.3f ms\n", i, T[i]/N[i]*1e3);} }; inline At at; }
#define PROF_MARK(i, t) do { glFinish(); double _n = prof::now(); prof::T[i] += _n - t; prof::N[i]++; t = _n; } while (0)
